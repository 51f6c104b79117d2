// A save is refused before anything is sent only when the listed mode
// proves that the login may not write the file; everything else is the
// server's to decide.
#include <gtest/gtest.h>

#include "remote/session/WriteRefusal.h"

TEST(WriteRefusal, OnlyWhatTheModeProvesRefuses) {
  const struct {
    int Mode;
    const char* Owner;
    const char* Login;
    const char* Refusal;  // empty: the save goes on
  } cases[] = {
      {0644, "ann", "ann", ""},
      {0444, "ann", "ann",
       "a.txt is read-only on the server (mode 0444). Quillery does not change a file's "
       "permissions to save it."},
      // Group and others may write, but the owner's bits are the owner's.
      {0466, "ann", "ann",
       "a.txt is read-only on the server (mode 0466). Quillery does not change a file's "
       "permissions to save it."},
      {0644, "bob", "ann",
       "a.txt belongs to bob on the server (mode 0644), so only bob may write it, not ann. "
       "Quillery does not change a file's permissions to save it."},
      {02755, "bob", "ann",
       "a.txt belongs to bob on the server (mode 2755), so only bob may write it, not ann. "
       "Quillery does not change a file's permissions to save it."},
      {0555, "bob", "ann",
       "a.txt is read-only on the server (mode 0555). Quillery does not change a file's "
       "permissions to save it."},
      // The login may be in the group, or named by an access list.
      {0664, "bob", "ann", ""},
      {0646, "bob", "ann", ""},
      // A number may be the login itself.
      {0644, "1000", "ann", ""},
      {0444, "1000", "ann",
       "a.txt is read-only on the server (mode 0444). Quillery does not change a file's "
       "permissions to save it."},
      // Root writes anything; unknown facts decide nothing.
      {0444, "root", "root", ""},
      {0444, "bob", "root", ""},
      {-1, "ann", "ann", ""},
      {0444, "", "ann", ""},
      {0444, "ann", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString("%1 %2 %3").arg(c.Mode, 0, 8).arg(c.Owner, c.Login).toStdString());
    EXPECT_EQ(TWriteRefusal::For("a.txt", c.Mode, c.Owner, c.Login).toStdString(), c.Refusal);
  }
}
