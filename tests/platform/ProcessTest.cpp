// Owner records of temporary folders: this process passes for running, a
// stamp with another start time or number does not.

#include <gtest/gtest.h>

#include "platform/Process.h"

namespace eleve {

namespace {

TEST(ProcessStamp, ThisProcessRuns) {
  const platform::ProcessStamp self = platform::CurrentProcess();
  EXPECT_GT(self.number, 0);
  EXPECT_FALSE(self.started.empty());
  EXPECT_TRUE(platform::IsRunning(self));
}

TEST(ProcessStamp, AnotherStartTimeIsAnotherProcess) {
  platform::ProcessStamp other = platform::CurrentProcess();
  other.started += "1";
  EXPECT_FALSE(platform::IsRunning(other));
}

TEST(ProcessStamp, NoNumberIsNoProcess) { EXPECT_FALSE(platform::IsRunning(platform::ProcessStamp{})); }

TEST(Environment, DefaultsNeverOverwrite) {
  platform::SetEnvironmentDefault("ELEVE_PLATFORM_TEST", "first");
  platform::SetEnvironmentDefault("ELEVE_PLATFORM_TEST", "second");
  EXPECT_EQ(platform::EnvironmentValue("ELEVE_PLATFORM_TEST"), "first");
  EXPECT_FALSE(platform::EnvironmentValue("ELEVE_PLATFORM_TEST_UNSET").has_value());
}

}  // namespace

}  // namespace eleve
