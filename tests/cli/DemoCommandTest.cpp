/*
 * Has the tool write its demo recording and read it back with check, then asks for a recording
 * inside a folder that does not exist.
 */
#include <gtest/gtest.h>

#include "support/ToolRun.h"

namespace {

TEST(DemoCommand, WritesAValidRecordingThatCheckAccepts) {
  const TempPath Out;
  const QString Path = QString::fromStdString(Out.Path());
  const ToolResult Written = Tessera({"demo", Path});
  ASSERT_EQ(Written.Status, 0) << Written.Err.toStdString();
  const ToolResult Checked = Tessera({"check", Path});
  EXPECT_EQ(Checked.Status, 0) << Checked.Out.toStdString();
  EXPECT_TRUE(Checked.Out.contains("valid, not locked, canvas 800 x 600")) << Checked.Out.toStdString();

  const TempPath Folder;
  // The arguments are well formed, so this failure has status 1, not the 2 of a usage error.
  const ToolResult Failed = Tessera({"demo", QString::fromStdString(Folder.Path() + "/missing/x.vur")});
  EXPECT_EQ(Failed.Status, 1);
  EXPECT_TRUE(Failed.Err.contains("cannot write"));
}

}  // namespace
