/*
 * Tests the close command of the resources family against a harness that owns an application, a
 * window and a web view, each with its own handle table. Resources are added straight into a
 * table, and the family is then called by name through the harness, which reports the reply, the
 * error, whether the command was handled and how many answers were sent. close must remove the rid
 * from whichever table holds it, leave the other tables alone, and reject malformed or unknown
 * rids with exact messages.
 */
#include "commands/app/resources_family.h"

#include <gtest/gtest.h>

#include <memory>

#include "app_family_fixture.h"

namespace zelvar::commands {
namespace {

using nlohmann::json;

// An empty resource type, used only to occupy a slot and to check later whether the slot still
// exists.
struct Token final : shell::Resource {};

class ResourcesFamilyTest : public ::testing::Test {
 protected:
  testing::CallOutcome close(json args) {
    return harness_.call(*family_, "close", std::move(args));
  }
  // Returns the rid that the table assigned to a new Token.
  static std::uint32_t add_to(shell::HandleTable& table) {
    auto rid = table.add(std::make_shared<Token>());
    EXPECT_TRUE(rid);
    return *rid;
  }

  testing::FamilyHarness harness_;
  // harness_ is declared before family_, so the application already exists when the family is
  // built from it.
  std::unique_ptr<bridge::CommandFamily> family_ = make_resources_family(harness_.app());
};

TEST_F(ResourcesFamilyTest, ClosingTwiceFailsTheSecondTime) {
  const auto rid = add_to(harness_.webview().handles());
  // A successful close replies with JSON null; closing the same rid again finds nothing and gets
  // the invalid-id message.
  auto first = close({{"rid", rid}});
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first.reply->json, "null");
  EXPECT_EQ(close({{"rid", rid}}).error(),
            "The resource id " + std::to_string(rid) + " is invalid.");
}

TEST_F(ResourcesFamilyTest, FindsTheRidInWhicheverTableHoldsIt) {
  struct Where {
    const char* name;
    shell::HandleTable* table;
  };
  const Where tables[] = {
      {"web view", &harness_.webview().handles()},
      {"window", &harness_.window().handles()},
      {"application", &harness_.app().handles()},
  };
  for (const auto& holder : tables) {
    // One object in every table; only the holder's is closed.
    std::uint32_t rids[3];
    for (int i = 0; i < 3; ++i) rids[i] = add_to(*tables[i].table);
    // The pointer difference gives the holder's index (0, 1 or 2) in the same order used to fill
    // rids.
    const auto target = rids[&holder - tables];
    auto outcome = close({{"rid", target}});
    ASSERT_TRUE(outcome.ok()) << holder.name << ": " << outcome.error();
    for (int i = 0; i < 3; ++i) {
      const bool should_remain = tables[i].table != holder.table;
      EXPECT_EQ(tables[i].table->get<Token>(rids[i]).ok(), should_remain)
          << holder.name << " close, table " << tables[i].name;
    }
    // Each table is emptied so the next holder's round starts from nothing.
    for (const auto& t : tables) t.table->clear();
  }
}

TEST_F(ResourcesFamilyTest, AWebViewWithoutAWindowStillReachesTheApplicationTable) {
  const auto rid = add_to(harness_.app().handles());
  // With the main window gone, close must still reach the application table.
  harness_.app().remove_window("main");
  EXPECT_TRUE(close({{"rid", rid}}).ok());
  EXPECT_EQ(harness_.app().handles().size(), 0u);
}

// 4294967296 is one past the largest u32, so it is rejected as out of range rather than as the
// wrong type. A valid u32 that no table holds gets the invalid-id message.
TEST_F(ResourcesFamilyTest, ArgumentErrors) {
  const std::pair<json, std::string> cases[] = {
      {json::object(),
       "invalid args `rid` for command `close`: command close missing required key rid"},
      {{{"rid", -1}},
       "invalid args `rid` for command `close`: invalid value: integer `-1`, expected u32"},
      {{{"rid", 4294967296ull}},
       "invalid args `rid` for command `close`: invalid value: integer `4294967296`, expected u32"},
      {{{"rid", "7"}},
       "invalid args `rid` for command `close`: invalid type: string \"7\", expected u32"},
      {{{"rid", 7}}, "The resource id 7 is invalid."},
  };
  for (const auto& [args, expected] : cases)
    EXPECT_EQ(close(args).error(), expected) << args.dump();
}

// An unknown command name is left unhandled and nothing is answered.
TEST_F(ResourcesFamilyTest, OnlyCloseIsHandled) {
  auto outcome = harness_.call(*family_, "drop", json{{"rid", 1}});
  EXPECT_FALSE(outcome.handled);
  EXPECT_EQ(outcome.answers, 0);
}

}  // namespace
}  // namespace zelvar::commands
