/*
 * Tests how the app command family reports the application's identity, and how the package type is
 * read from a marker string held in the binary. bundle_type_from_marker maps a fixed-length marker
 * to a package name and falls back to app. AppFamilyTest runs commands through FamilyHarness,
 * which calls the family's handle with a call from the main web view and captures whatever reply
 * comes back.
 */
#include "commands/app/app_family.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app_family_fixture.h"
#include "commands/app/bundle_type.h"

namespace zelvar::commands {
namespace {

// A named type comes back only when the prefix is exact, the three-letter code is upper case and
// listed, and the total length is right. Every other marker gives app, including markers of the
// right length whose code is unlisted, such as DMG.
TEST(BundleType, MarkerCodeNamesThePackageType) {
  const std::pair<std::string, std::string> cases[] = {
      {"__ZELVAR_PACKAGE_FORMAT_DEB", "deb"},
      {"__ZELVAR_PACKAGE_FORMAT_RPM", "rpm"},
      {"__ZELVAR_PACKAGE_FORMAT_APP", "appimage"},
      {"__ZELVAR_PACKAGE_FORMAT_MSI", "msi"},
      {"__ZELVAR_PACKAGE_FORMAT_NSS", "nsis"},
      {"__ZELVAR_PACKAGE_FORMAT_UNK", "app"},
      {"__ZELVAR_PACKAGE_FORMAT_DMG", "app"},
      {"__ZELVAR_PACKAGE_FORMAT_deb", "app"},   // codes are upper case
      {"__ZELVAR_PACKAGE_FORMAT_DEBX", "app"},  // wrong length
      {"__ZELVAR_PACKAGE_FORMAT_DE", "app"},
      {"__OTHER__PACKAGE_FORMAT_DEB", "app"},  // right length, wrong leading part
      {"", "app"},
  };
  for (const auto& [marker, expected] : cases)
    EXPECT_EQ(bundle_type_from_marker(marker), expected) << marker;
}

// The unpatched binary holds the UNK code, and its length equals kBundleMarkerLength, the length
// that bundle_type_from_marker requires.
TEST(BundleType, TheBinaryCarriesTheUnknownCode) {
  EXPECT_EQ(current_bundle_marker(), "__ZELVAR_PACKAGE_FORMAT_UNK");
  EXPECT_EQ(current_bundle_marker().size(), kBundleMarkerLength);
}

class AppFamilyTest : public ::testing::Test {
 protected:
  testing::CallOutcome call(const std::string& command) { return harness_.call(*family_, command); }
  testing::FamilyHarness harness_;
  // Members are initialised in declaration order, so harness_ already exists when harness_.app()
  // is passed here.
  std::unique_ptr<bridge::CommandFamily> family_ = make_app_family(harness_.app());
};

TEST_F(AppFamilyTest, AnswersTheCompiledInIdentity) {
  const std::pair<std::string, std::string> cases[] = {
      {"version", "1.0.0"},   {"name", "Zelvar"},           {"identifier", "com.zelvar.desktop"},
      {"bundle_type", "app"}, {"zelvar_version", "2.10.3"},
  };
  for (const auto& [command, expected] : cases) {
    auto outcome = call(command);
    ASSERT_TRUE(outcome.handled) << command;
    ASSERT_TRUE(outcome.ok()) << command << ": " << outcome.error();
    EXPECT_EQ(outcome.value(), expected) << command;
  }
}

// Overwrites the three code characters that follow kBundleMarkerPrefix in g_zelvar_bundle_marker,
// which shows that bundle_type reads the marker at each call. The original code is restored before
// any expectation runs, so a failure cannot leave RPM behind for later calls. The second call
// confirms the restore.
TEST_F(AppFamilyTest, BundleTypeReadsTheMarkerAsItIsNow) {
  // What a packaging step does to the binary: overwrite the code in place.
  const char original[] = "UNK";
  auto patch = [](const char* code) {
    for (std::size_t i = 0; i < 3; ++i)
      g_zelvar_bundle_marker[kBundleMarkerPrefix.size() + i] = code[i];
  };
  patch("RPM");
  auto outcome = call("bundle_type");
  patch(original);
  EXPECT_EQ(outcome.value(), "rpm");
  EXPECT_EQ(call("bundle_type").value(), "app");
}

// Listener commands, unknown commands, and names that differ only in case or by a trailing space
// all make handle return false, and the reply path is never answered.
TEST_F(AppFamilyTest, ListenerCommandsAndOthersAreNotHandled) {
  for (const char* command : {"register_listener", "remove_listener", "app_hide",
                              "default_window_icon", "Version", "version "}) {
    auto outcome = call(command);
    EXPECT_FALSE(outcome.handled) << command;
    EXPECT_EQ(outcome.answers, 0) << command;
  }
}

}  // namespace
}  // namespace zelvar::commands
