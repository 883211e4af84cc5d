#pragma once
// Command families for bridge tests: a synchronous echo, an asynchronous answer from a worker,
// a family that knows no command, and one that fails by throwing.
#include <atomic>
#include <stdexcept>
#include <string>

#include "bridge/command_family.h"
#include "shell/app.h"

namespace zelvar::test_fakes {

// "echo": "payload" answers the payload (JSON or bytes), "bytes" answers raw bytes 1,2,255,
// "fail" answers an error, "throw" throws.
class EchoFamily final : public bridge::CommandFamily {
 public:
  explicit EchoFamily(std::atomic<int>* runs = nullptr) : runs_(runs) {}
  std::string_view name() const override { return "echo"; }
  bool handle(bridge::CommandCall& call) override {
    if (runs_) ++*runs_;
    if (call.command == "payload") {
      if (auto* bytes = std::get_if<bridge::Bytes>(&call.payload)) {
        call.resolve_raw(*bytes);
      } else {
        call.resolve(std::get<bridge::Json>(call.payload));
      }
      return true;
    }
    if (call.command == "bytes") {
      call.resolve_raw({1, 2, 255});
      return true;
    }
    if (call.command == "fail") {
      call.reject("it failed");
      return true;
    }
    if (call.command == "throw") throw std::runtime_error("handler exploded");
    return false;
  }

 private:
  std::atomic<int>* runs_;
};

// "window": "inner_size" synchronous; "async_size" answers twice from a worker (the second
// answer must be ignored).
class SizeFamily final : public bridge::CommandFamily {
 public:
  explicit SizeFamily(shell::App& app) : app_(app) {}
  std::string_view name() const override { return "window"; }
  bool handle(bridge::CommandCall& call) override {
    if (call.command == "inner_size") {
      call.resolve({{"width", 800}, {"height", 600}});
      return true;
    }
    if (call.command == "async_size") {
      app_.workers().post([call = std::move(call)] {
        call.resolve({{"width", 1}, {"height", 2}});
        call.resolve({{"width", 3}, {"height", 4}});
      });
      return true;
    }
    return false;
  }

 private:
  shell::App& app_;
};

// A family that recognises nothing.
class EmptyFamily final : public bridge::CommandFamily {
 public:
  explicit EmptyFamily(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  bool handle(bridge::CommandCall&) override { return false; }

 private:
  std::string name_;
};

}  // namespace zelvar::test_fakes
