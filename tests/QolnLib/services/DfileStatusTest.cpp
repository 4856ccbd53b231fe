/*
 * Checks the modification time that GetStatus reads in both its forms, and the values it gives for
 * a file that is not there.
 */
#include "QolnLib/services/Dfile.h"

#include <gtest/gtest.h>

#include "tests/platform/rtl/TempFolder.h"

TEST(dFile, GetStatusGivesTheModificationTime) {
  TempFolder dir;
  dir.Write("t.txt", "x");
  const dFileStatus status = dFile::GetStatus(dir / "t.txt");
  EXPECT_GT(double(status.modified), 40000.0);  // after 2009
  EXPECT_GT(status.unixTime, 1230000000);
  const dFileStatus missing = dFile::GetStatus(dir / "none.txt");
  EXPECT_EQ(double(missing.modified), 0.0);
  EXPECT_EQ(missing.unixTime, -1);
}
