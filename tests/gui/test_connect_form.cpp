/*
 * Tests the host connection dialog and the port parser behind it. A fixture gives every test a
 * fresh TConnectDialog over real settings and saved-hosts storage, after wiping the hosts folder
 * and ~/.ssh and clearing SelectedServer, and it collects each error the dialog reports through
 * its error hook. Tests write a hosts file or an OpenSSH config, show the dialog or call its
 * handlers directly, drive its widgets, then check the widgets, Values(), the settings and the
 * file read back from disk. Resolving an OpenSSH host runs beside the dialog, so Pick and the
 * slower tests use WaitFor until Connect is enabled or an error arrives. One home folder, made for
 * the whole suite, also gives the paths that key expectations are built from.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "ServersIniFile.h"
#include "TempHome.h"
#include "WaitFor.h"
#include "store/Servers.h"
#include "store/Settings.h"
#include "ui/ConnectDialog.h"
#include "ui/PortNumber.h"

namespace {

// Password=1CDD is "pw" scrambled as the saved-hosts file stores it.
const char* const TwoHosts =
    "[alpha - ann]\n"
    "HostName=alpha\nUserName=ann\nPassword=1CDD\nStartingDir=/home/ann\nPort=2222\n"
    "[beta - bob]\n"
    "HostName=beta\nUserName=bob\nPassword=\nStartingDir=\nPort=22\n";

// One home for the whole program: settings may keep their path once first
// used, so each test starts by clearing what the previous one left.
class ConnectDialogTest : public ::testing::Test {
 protected:
  // Made before the first test and deleted after the last, so every test, and the Home->Path()
  // used in expectations, sees the same folder.
  static void SetUpTestSuite() { Home = new TempHome; }
  static void TearDownTestSuite() {
    delete Home;
    Home = nullptr;
  }

  void SetUp() override {
    // The whole folder of the hosts file is removed, not just the file. That way a folder left
    // where the file belongs, as the save-failure test makes, cannot reach the next test.
    QDir(QFileInfo(TServers::FileName()).path()).removeRecursively();
    // With ~/.ssh removed, only tests that write their own config see OpenSSH hosts.
    QDir(QDir::homePath() + "/.ssh").removeRecursively();
    // Cleared before the dialog is made, so no earlier pick selects a host.
    Settings.Write("SelectedServer", "");
    Form = std::make_unique<TConnectDialog>(Settings, Servers);
    // Errors are collected here instead of being shown, so tests can compare their texts.
    Form->SetErrorHook([this](const QString& Text) { Errors << Text; });
  }

  // The saved hosts as "display name|password|dir|port", in file order.
  static QStringList SavedHosts() {
    // A fresh TServers loads from disk, so this reads what was written rather than the dialog's
    // own list.
    TServers servers;
    servers.Load();
    QStringList hosts;
    for (int i = 0; i < servers.Count(); ++i) {
      const TServer* s = servers.GetServer(i);
      // The three strings fill %1 to %3 in one arg call and the port fills %4 in a second, giving
      // for example "alpha - ann|pw|/home/ann|2222".
      hosts << QString("%1|%2|%3|%4")
                   .arg(QString(s->DisplayName()), QString(s->Password()),
                        QString(s->StartingDir()))
                   .arg(s->Port());
    }
    return hosts;
  }
  QStringList BoxItems() const {
    QStringList items;
    // Texts of every item, including the empty item that comes before the OpenSSH hosts.
    for (int i = 0; i < Form->HostsBox->count(); ++i) items << Form->HostsBox->itemText(i);
    return items;
  }
  void Fill(const QString& Host, const QString& Port, const QString& User,
            const QString& Password = "") {
    Form->HostNameEdit->setText(Host);
    Form->PortEdit->setText(Port);
    Form->UserNameEdit->setText(User);
    Form->PasswordEdit->setText(Password);
  }
  // Picks an entry as the user does: the box changes, then reports
  // activation; an OpenSSH host is filled in once ssh -G has answered.
  void Pick(int Index) {
    Form->HostsBox->setCurrentIndex(Index);
    emit Form->HostsBox->activated(Index);
    // EXPECT rather than ASSERT: a pick that never enables Connect is reported, and the test goes
    // on.
    EXPECT_TRUE(WaitFor([&] { return Form->ConnectButton->isEnabled(); }));
  }
  // result() keeps Accepted from an earlier accept until it is reset, as PortChecks does between
  // cases.
  bool Accepted() const { return Form->result() == QDialog::Accepted; }

  static TempHome* Home;
  TSettings Settings;
  TServers Servers;
  std::unique_ptr<TConnectDialog> Form;
  QStringList Errors;
};

TempHome* ConnectDialogTest::Home = nullptr;

TEST(PortNumberFromText, AcceptsDecimalAndHexWithSignAndLeadingBlanksOnly) {
  // -1 stands for anything refused, yet the text "-1" also gives -1, and "-0" and "65536" come
  // back as read, so range checks belong to the caller. Hex is written as 0x, 0X or a leading $,
  // after at most one sign and leading spaces only: "$16" is 22, "-$10" is -16 and " 0x1F" is 31.
  // Trailing or inner blanks, tabs, a lone sign or prefix, exponents and mixed prefixes are
  // refused. So are 2147483648 and $100000000, which overflow int.
  const struct {
    const char* Text;
    int Port;
  } cases[] = {
      {"22", 22},
      {"  22", 22},
      {"+22", 22},
      {"-1", -1},
      {"-0", 0},
      {"$16", 22},
      {" 0x1F", 31},
      {"0X1f", 31},
      {"$ff", 255},
      {"-$10", -16},
      {"0", 0},
      {"65535", 65535},
      {"65536", 65536},
      {"007", 7},
      {"2147483647", 2147483647},
      {"", -1},
      {"   ", -1},
      {"abc", -1},
      {"22x", -1},
      {"22 ", -1},
      {"2 2", -1},
      {"\t22", -1},
      {"+", -1},
      {"$", -1},
      {"0x", -1},
      {"+-1", -1},
      {"$g", -1},
      {"1e3", -1},
      {"0x$1", -1},
      {"2147483648", -1},
      {"99999999999999999999", -1},
      {"$100000000", -1},
      {"\xD9\xA2\xD9\xA2", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PortNumberFromText(QString::fromUtf8(c.Text)), c.Port) << '"' << c.Text << '"';
}

TEST_F(ConnectDialogTest, LayoutAndInitialState) {
  EXPECT_EQ(Form->windowTitle(), "Connect to Host");
  // Equal minimum and maximum sizes fix the dialog at 396 by 512.
  EXPECT_EQ(Form->size(), QSize(396, 512));
  EXPECT_EQ(Form->minimumSize(), Form->maximumSize());
  EXPECT_FALSE(Form->HostsBox->isEditable());
  EXPECT_EQ(Form->HostsBox->count(), 0);
  EXPECT_EQ(Form->PortEdit->text(), "22");
  EXPECT_EQ(Form->PasswordEdit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Form->PasswordEdit->placeholderText(), "Leave empty to use your SSH agent or key");
  EXPECT_EQ(Form->PrivateKeyEdit->text(), "");
  EXPECT_EQ(Form->BrowseButton->text(), "Browse...");
  EXPECT_EQ(Form->RemoveButton->text(), "Remove");
  EXPECT_FALSE(Form->RemoveButton->isEnabled());
  EXPECT_TRUE(Form->ConnectButton->isDefault());
  EXPECT_FALSE(Form->SaveHostBox->isChecked());
  EXPECT_FALSE(Form->SavePasswordBox->isChecked());
  EXPECT_FALSE(Form->SavePasswordBox->isEnabled());
  EXPECT_FALSE(Form->ReplaceOnSaveBox->isChecked());
  EXPECT_EQ(Form->ReplaceOnSaveBox->accessibleName(),
            "Replace the file on save (atomic; may change its group, access lists and security "
            "labels)");
  // Both lines of the box are inside the dialog.
  EXPECT_LE(Form->ReplaceOnSaveBox->geometry().right(), Form->width());
  EXPECT_LT(Form->ReplaceOnSaveBox->geometry().bottom(), Form->ConnectButton->y());

  // Each row gives an exact position in pixels and, where named, the label text. A label is found
  // by its buddy and must share the control's x and sit above it. The row order is also the
  // expected tab order.
  const struct {
    QWidget* Control;
    QPoint Position;
    const char* Label;
  } controls[] = {
      {Form->HostsBox, {24, 40}, "Saved hosts:"},
      {Form->RemoveButton, {304, 40}, nullptr},
      {Form->HostNameEdit, {26, 112}, "Host name:"},
      {Form->PortEdit, {312, 112}, "Port"},
      {Form->UserNameEdit, {24, 160}, "Username:"},
      {Form->PasswordEdit, {24, 216}, "Password:"},
      {Form->PrivateKeyEdit, {24, 272}, "Private key:"},
      {Form->BrowseButton, {304, 272}, nullptr},
      {Form->StartingDirEdit, {24, 328}, "Starting directory:"},
      {Form->ConnectButton, {216, 470}, nullptr},
      {Form->CancelButton, {304, 470}, nullptr},
      {Form->SaveHostBox, {24, 368}, nullptr},
      {Form->SavePasswordBox, {24, 391}, nullptr},
      {Form->ReplaceOnSaveBox, {24, 418}, nullptr},
  };
  QList<QLabel*> labels = Form->findChildren<QLabel*>();
  for (const auto& c : controls) {
    EXPECT_EQ(c.Control->pos(), c.Position) << c.Control->metaObject()->className();
    if (!c.Label) continue;
    auto label = std::find_if(labels.begin(), labels.end(),
                              [&](QLabel* l) { return l->buddy() == c.Control; });
    ASSERT_NE(label, labels.end()) << c.Label;
    EXPECT_EQ((*label)->text(), c.Label);
    EXPECT_EQ((*label)->x(), c.Position.x());
    EXPECT_LT((*label)->y(), c.Position.y());
  }

  // Tab order as the table lists it.
  QWidget* w = Form->HostsBox;
  for (size_t i = 1; i < std::size(controls); ++i) {
    // Moves along the focus chain, skipping widgets such as labels that take no Tab focus. Each
    // stop must be the next row, so reordering the rows changes the order being checked.
    do w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus));
    EXPECT_EQ(w, controls[i].Control) << i;
  }
}

TEST_F(ConnectDialogTest, PortChecks) {
  const struct {
    const char* Text;
    int Port;  // 0: refused
  } cases[] = {{"0", 0}, {"65536", 0},     {"abc", 0},    {"", 0},     {"-1", 0},  {"22x", 0},
               {"1", 1}, {"65535", 65535}, {" 0x1F", 31}, {"$16", 22}, {"+22", 22}};
  // PortNumberFromText reads "0" and "65536" as numbers, yet the dialog refuses both, so the range
  // it accepts is 1 to 65535. " 0x1F" and "$16" are accepted as 31 and 22.
  for (const auto& c : cases) {
    Errors.clear();
    // Clears the Accepted left by the previous accepted case, so each case's result is its own.
    Form->setResult(0);
    Fill("host", c.Text, "user");
    // The handler is called directly; the dialog is never shown here.
    Form->ConnectButtonClick();
    if (c.Port == 0) {
      EXPECT_EQ(Errors, QStringList{"Invalid port number"}) << c.Text;
      EXPECT_FALSE(Accepted()) << c.Text;
    } else {
      EXPECT_TRUE(Errors.isEmpty()) << c.Text;
      EXPECT_TRUE(Accepted()) << c.Text;
      // Both the PortNumber field and Values carry the parsed number.
      EXPECT_EQ(Form->PortNumber, c.Port) << c.Text;
      EXPECT_EQ(Form->Values().Port, c.Port) << c.Text;
    }
  }
}

TEST_F(ConnectDialogTest, ChecksRunInOrderAndKeepTheDialogOpen) {
  Form->show();
  Form->SaveHostBox->setChecked(true);
  // Each case fails more than one check, yet only the first in order is reported. The first case
  // has a bad port, no host and no user, and it gets only the port error.
  const struct {
    const char *Host, *Port, *User, *Error;
  } cases[] = {
      {"", "0", "", "Invalid port number"},
      {"", "22", "", "Invalid hostname"},
      {"host", "22", "", "Invalid username"},
  };
  for (const auto& c : cases) {
    Errors.clear();
    Fill(c.Host, c.Port, c.User);
    Form->ConnectButton->click();
    EXPECT_EQ(Errors, QStringList{c.Error});
    EXPECT_TRUE(Form->isVisible());
    EXPECT_FALSE(Accepted());
    // A refused connect leaves what was typed in place.
    EXPECT_EQ(Form->HostNameEdit->text(), c.Host);
  }
  // Save host was ticked, yet no refused attempt wrote the hosts file.
  EXPECT_FALSE(QFile::exists(TServers::FileName()));

  // Names are not trimmed: blanks pass.
  Errors.clear();
  Fill(" ", "22", " ");
  Form->ConnectButton->click();
  EXPECT_TRUE(Errors.isEmpty());
  EXPECT_TRUE(Accepted());
  // An accepted click hides the dialog, unlike the refused ones above.
  EXPECT_FALSE(Form->isVisible());
}

TEST_F(ConnectDialogTest, EnterConnectsAndValuesAreEightBit) {
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  // Values hands names and password over as UTF-8 bytes: the expected QByteArray literals hold the
  // same escapes given to fromUtf8 here.
  Fill(QString::fromUtf8("h\xC3\xB4st"), "2200", "u", QString::fromUtf8("p\xC3\xA4ss"));
  Form->StartingDirEdit->setText("/srv");
  // Return in the user name field triggers the default button, Connect.
  QTest::keyClick(Form->UserNameEdit, Qt::Key_Return);
  EXPECT_TRUE(Accepted());
  const TConnectValues v = Form->Values();
  EXPECT_EQ(v.HostName, QByteArray("h\xC3\xB4st"));
  EXPECT_EQ(v.UserName, "u");
  EXPECT_EQ(v.Password, QByteArray("p\xC3\xA4ss"));
  EXPECT_EQ(v.StartingDir, "/srv");
  EXPECT_EQ(v.Port, 2200);
  EXPECT_TRUE(SavedHosts().isEmpty());  // "Save host" was not ticked
}

TEST_F(ConnectDialogTest, NoSavedHostsSelectsNothingAndRemembersNothing) {
  Form->FormShow();
  EXPECT_EQ(Form->HostsBox->count(), 0);
  EXPECT_EQ(Form->HostsBox->currentIndex(), -1);
  Fill("host", "22", "user");
  Form->ConnectButtonClick();
  EXPECT_TRUE(Accepted());
  EXPECT_EQ(Settings.Read("SelectedServer", "<none>"), "");
}

TEST_F(ConnectDialogTest, PickingHostsFillsFieldsAndBoxes) {
  WriteServersIni(TwoHosts);
  Form->FormShow();
  EXPECT_EQ(BoxItems(), (QStringList{"alpha - ann", "beta - bob"}));
  EXPECT_EQ(Form->HostsBox->currentIndex(), 0);
  EXPECT_EQ(Form->HostNameEdit->text(), "alpha");
  EXPECT_EQ(Form->UserNameEdit->text(), "ann");
  EXPECT_EQ(Form->PasswordEdit->text(), "pw");
  EXPECT_EQ(Form->PortEdit->text(), "2222");
  EXPECT_EQ(Form->StartingDirEdit->text(), "/home/ann");
  // Picking a saved host ticks Save host. Save password follows whether the host has a stored
  // password, as alpha does and beta below does not.
  EXPECT_TRUE(Form->SaveHostBox->isChecked());
  EXPECT_TRUE(Form->SavePasswordBox->isChecked());
  EXPECT_TRUE(Form->SavePasswordBox->isEnabled());

  Pick(1);
  EXPECT_EQ(Form->HostNameEdit->text(), "beta");
  EXPECT_EQ(Form->PasswordEdit->text(), "");
  EXPECT_EQ(Form->PortEdit->text(), "22");
  EXPECT_EQ(Form->StartingDirEdit->text(), "");
  EXPECT_TRUE(Form->SaveHostBox->isChecked());
  EXPECT_FALSE(Form->SavePasswordBox->isChecked());
  EXPECT_TRUE(Form->SavePasswordBox->isEnabled());

  // Unticking "Save host" unticks and disables "Save password"; ticking it
  // again enables but does not tick it.
  Pick(0);
  // click() emits clicked as the user's click does, where setChecked would only change the state.
  Form->SaveHostBox->click();
  EXPECT_FALSE(Form->SavePasswordBox->isChecked());
  EXPECT_FALSE(Form->SavePasswordBox->isEnabled());
  Form->SaveHostBox->click();
  EXPECT_TRUE(Form->SavePasswordBox->isEnabled());
  EXPECT_FALSE(Form->SavePasswordBox->isChecked());

  // Picking a host with the boxes unticked ticks "Save host" again.
  Form->SaveHostBox->click();
  Pick(0);
  EXPECT_TRUE(Form->SaveHostBox->isChecked());
  EXPECT_TRUE(Form->SavePasswordBox->isEnabled());
  EXPECT_TRUE(Form->SavePasswordBox->isChecked());
}

// The user's OpenSSH hosts follow the saved ones, filled in as ssh resolves
// them; they are never removed here, and saved only when asked.
TEST_F(ConnectDialogTest, OpenSshHostsAreOfferedAsSshResolvesThem) {
  QDir().mkpath(QDir::homePath() + "/.ssh");
  QFile config(QDir::homePath() + "/.ssh/config");
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  // web sets every field ssh can report, including a key and a jump host. The wildcard pattern
  // names no single host, and db sets only its host name.
  config.write(
      "Host web\n  HostName 10.1.2.3\n  User deploy\n  Port 2200\n"
      "  IdentityFile " +
      QDir::homePath().toUtf8() +
      "/.ssh/web_key\n  ProxyJump bastion\n"
      "Host *.example.com\n  User nobody\nHost db\n  HostName db.internal\n");
  config.close();
  QFile key(QDir::homePath() + "/.ssh/web_key");
  // An empty key file is made at the path web's IdentityFile names.
  ASSERT_TRUE(key.open(QIODevice::WriteOnly));
  key.close();
  WriteServersIni(TwoHosts);
  Form->FormShow();
  // OpenSSH hosts follow an empty item after the saved ones, in config order; the wildcard pattern
  // is not offered.
  EXPECT_EQ(BoxItems(),
            (QStringList{"alpha - ann", "beta - bob", "", "web (OpenSSH)", "db (OpenSSH)"}));

  // Index 3 skips the empty item: it is web.
  Pick(3);
  EXPECT_EQ(Form->HostNameEdit->text(), "10.1.2.3");
  EXPECT_EQ(Form->UserNameEdit->text(), "deploy");
  EXPECT_EQ(Form->PortEdit->text(), "2200");
  // The IdentityFile comes back as the full path of the key made above.
  EXPECT_EQ(Form->PrivateKeyEdit->text(), key.fileName());
  EXPECT_EQ(Form->PasswordEdit->text(), "");
  EXPECT_FALSE(Form->RemoveButton->isEnabled());
  EXPECT_FALSE(Form->SaveHostBox->isChecked());
  Form->ConnectButton->click();
  ASSERT_TRUE(Accepted()) << Errors.join("; ").toStdString();
  // The jump host reaches the connection values.
  EXPECT_EQ(Form->Values().ProxyJump, "bastion");
  EXPECT_EQ(SavedHosts().size(), 2);  // nothing was copied

  // A saved host has no jump host; "Save host" copies an OpenSSH one.
  Pick(0);
  EXPECT_TRUE(Form->RemoveButton->isEnabled());
  // Picking a saved host clears the jump host that the OpenSSH pick left.
  EXPECT_EQ(Form->Values().ProxyJump, "");
  Pick(4);
  EXPECT_EQ(Form->HostNameEdit->text(), "db.internal");
  Form->SaveHostBox->click();
  Form->ConnectButton->click();
  EXPECT_EQ(SavedHosts().size(), 3);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
}

// ssh -G runs beside the dialog: a "Match exec" that takes too long is given
// up with a message that says so, Connect waits for the answer, and the
// dialog's event loop is never held more than a moment meanwhile.
TEST_F(ConnectDialogTest, ASlowSshConfigurationNeverHoldsTheDialog) {
  QDir().mkpath(QDir::homePath() + "/.ssh");
  QFile config(QDir::homePath() + "/.ssh/config");
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  // The Match exec line sleeps for 12 seconds, longer than the 10 seconds the expected error
  // names, so ssh is given up on.
  config.write("Host web\n  HostName 10.1.2.3\nMatch exec \"sleep 12\"\n  Port 2200\n");
  config.close();
  WriteServersIni(TwoHosts);
  Form->FormShow();
  ASSERT_EQ(Form->HostsBox->itemText(3), "web (OpenSSH)");

  // Every turn of the event loop is timed. The window once stood still for
  // the whole of ssh's run; now no turn takes 50 ms, but for the odd one a
  // busy machine's scheduler makes longer (never near ssh's seconds).
  QElapsedTimer clock;
  qint64 last = 0;
  QList<qint64> gaps;
  QTimer tick;
  // A 5 ms timer records each gap between its timeouts; a gap far above 5 ms means the event loop
  // was held.
  tick.setInterval(5);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    gaps << clock.elapsed() - last;
    last = clock.elapsed();
  });
  clock.start();
  tick.start();
  // Activated by hand rather than through Pick, which would wait for Connect to be enabled.
  Form->HostsBox->setCurrentIndex(3);
  emit Form->HostsBox->activated(3);
  // Connect stays disabled while ssh runs, so clicking it does not accept the dialog.
  EXPECT_FALSE(Form->ConnectButton->isEnabled());
  Form->ConnectButton->click();
  EXPECT_FALSE(Accepted());
  // The wait is well above the 10-second limit the message names.
  ASSERT_TRUE(WaitFor([&] { return !Errors.isEmpty(); }, 30000));
  tick.stop();
  // More than 100 gaps are needed for the 1% bound below to mean anything. Over about 10 seconds
  // the 5 ms timer gives some 2000 gaps, and the integer division then allows 20 gaps of 50 ms or
  // more.
  ASSERT_GT(gaps.size(), 100);
  const qsizetype slow =
      std::count_if(gaps.begin(), gaps.end(), [](qint64 Gap) { return Gap >= 50; });
  EXPECT_LE(slow, gaps.size() / 100) << slow << " of " << gaps.size();
  EXPECT_LT(*std::max_element(gaps.begin(), gaps.end()), 250);
  EXPECT_EQ(Errors, QStringList{"The OpenSSH host web cannot be used: ssh took longer than 10 "
                                "seconds to read the configuration of web (a Match exec line "
                                "may be slow); Quillery did not use it."});
  // Once ssh is given up on, Connect is enabled again.
  EXPECT_TRUE(Form->ConnectButton->isEnabled());
}

TEST_F(ConnectDialogTest, ConnectUpdatesFoundHostInPlace) {
  WriteServersIni(TwoHosts);
  Form->FormShow();
  Pick(0);
  Form->SavePasswordBox->setChecked(false);
  Form->StartingDirEdit->setText("/tmp");
  // The port and the starting directory are written into alpha's entry in place, without adding a
  // host.
  Form->PortEdit->setText("2022");
  Form->PasswordEdit->setText("typed");
  Form->ConnectButtonClick();
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
  EXPECT_TRUE(Accepted());
  // The stored password is erased; connecting still uses the typed one.
  EXPECT_EQ(SavedHosts(), (QStringList{"alpha - ann||/tmp|2022", "beta - bob|||22"}));
  EXPECT_EQ(Form->Values().Password, "typed");
  // The connected host becomes the selected one for the next showing.
  EXPECT_EQ(Settings.Read("SelectedServer", ""), "alpha - ann");
}

TEST_F(ConnectDialogTest, ConnectWithChangedNameAddsHostAtTheEnd) {
  WriteServersIni(TwoHosts);
  Form->FormShow();
  Pick(0);
  // The display name is built from host and user, so a new host name gives "gamma - ann". It is
  // appended with alpha's other values, and alpha stays as it was.
  Form->HostNameEdit->setText("gamma");
  Form->ConnectButtonClick();
  EXPECT_TRUE(Accepted());
  EXPECT_EQ(SavedHosts(), (QStringList{"alpha - ann|pw|/home/ann|2222", "beta - bob|||22",
                                       "gamma - ann|pw|/home/ann|2222"}));

  // The next showing lists each host once, the new one last.
  Form->FormShow();
  // The list is rebuilt, not added to.
  EXPECT_EQ(BoxItems(), (QStringList{"alpha - ann", "beta - bob", "gamma - ann"}));
}

TEST_F(ConnectDialogTest, RefusedInputIsNotSavedButThePickIsRemembered) {
  WriteServersIni(TwoHosts);
  const QByteArray before = ServersIni();
  Form->FormShow();
  Pick(1);
  // 70000 is above 65535 and is refused.
  Form->PortEdit->setText("70000");
  Form->ConnectButtonClick();
  EXPECT_EQ(Errors, QStringList{"Invalid port number"});
  // The file is unchanged byte for byte, yet the pick is already in the settings.
  EXPECT_EQ(ServersIni(), before);
  EXPECT_EQ(Settings.Read("SelectedServer", ""), "beta - bob");
}

TEST_F(ConnectDialogTest, SelectedServerPicksItsHostOrLeavesTheFirst) {
  WriteServersIni(TwoHosts);
  Settings.Write("SelectedServer", "beta - bob");
  Form->FormShow();
  EXPECT_EQ(Form->HostsBox->currentIndex(), 1);
  EXPECT_EQ(Form->HostNameEdit->text(), "beta");
  EXPECT_FALSE(Form->SavePasswordBox->isChecked());

  // A name no longer saved, and one that differs only in case, both fall back to the first host:
  // the match is case-sensitive.
  for (const char* gone : {"gone - x", "BETA - bob"}) {
    Settings.Write("SelectedServer", gone);
    Form->FormShow();
    EXPECT_EQ(Form->HostsBox->currentIndex(), 0) << gone;
    EXPECT_EQ(Form->HostNameEdit->text(), "alpha") << gone;
  }
}

TEST_F(ConnectDialogTest, EveryShowingReloadsWithoutDuplicates) {
  WriteServersIni(TwoHosts);
  // show() alone fills the box, with no call to FormShow.
  Form->show();
  EXPECT_EQ(BoxItems(), (QStringList{"alpha - ann", "beta - bob"}));
  Form->hide();
  Form->HostNameEdit->setText("edited");
  Form->show();
  EXPECT_EQ(BoxItems(), (QStringList{"alpha - ann", "beta - bob"}));
  // With saved hosts, a showing refills the fields from the selected host and drops the edit made
  // while hidden.
  EXPECT_EQ(Form->HostNameEdit->text(), "alpha");
  Form->hide();

  // Without saved hosts a showing keeps what the fields held.
  QFile::remove(TServers::FileName());
  Form->HostNameEdit->setText("kept");
  Form->show();
  EXPECT_EQ(Form->HostsBox->count(), 0);
  // A missing hosts file is no error, and the fields keep their text.
  EXPECT_EQ(Form->HostNameEdit->text(), "kept");
  EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(ConnectDialogTest, DamagedFileShowsTheErrorAndOffersTheGoodHosts) {
  // The middle section holds a Password value the store refuses, and only that section is to be
  // left out of the box.
  const QByteArray damaged =
      "[alpha - ann]\nHostName=alpha\nUserName=ann\nPassword=1CDD\nStartingDir=\nPort=22\n"
      "[broken - x]\nHostName=broken\nUserName=x\nPassword=ZZZ\nStartingDir=\nPort=22\n"
      "[beta - bob]\nHostName=beta\nUserName=bob\nPassword=\nStartingDir=\nPort=22\n";
  WriteServersIni(damaged);
  Form->show();
  EXPECT_EQ(BoxItems(), (QStringList{"alpha - ann", "beta - bob"}));
  // The error may arrive after show returns, hence the wait. Exactly one error is expected, naming
  // both the file and the section.
  ASSERT_TRUE(WaitFor([&] { return !Errors.isEmpty(); }, 5000));
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains(TServers::FileName())) << Errors[0].toStdString();
  EXPECT_TRUE(Errors[0].contains("broken - x")) << Errors[0].toStdString();
  EXPECT_TRUE(Form->isVisible());

  // Saving another host leaves the damaged section as it was.
  Pick(1);
  Form->PortEdit->setText("23");
  Form->ConnectButton->click();
  EXPECT_TRUE(Accepted());
  // Saving rewrites the file but keeps the refused section word for word.
  EXPECT_TRUE(ServersIni().contains("Password=ZZZ")) << ServersIni().toStdString();
  EXPECT_TRUE(ServersIni().contains("[broken - x]")) << ServersIni().toStdString();
}

// A host's key file travels from the file to the field, from the field to
// the connection (a leading "~/" as the home folder) and back to the file.
TEST_F(ConnectDialogTest, PrivateKeyFileFillsTheFieldAndIsSaved) {
  // Appended after the last section, the key line belongs to beta. Alpha has none, so its field
  // starts empty.
  WriteServersIni(QByteArray(TwoHosts) + "PrivateKeyFile=~/.ssh/id_beta\n");
  Form->FormShow();
  EXPECT_EQ(Form->PrivateKeyEdit->text(), "");
  Pick(1);
  EXPECT_EQ(Form->PrivateKeyEdit->text(), "~/.ssh/id_beta");
  EXPECT_EQ(Form->Values().PrivateKeyFile, Home->Path() + "/.ssh/id_beta");

  const struct {
    const char* Typed;
    QString Used;
  } paths[] = {{"/keys/id ed25519", "/keys/id ed25519"},
               {"", ""},
               {"~user/.ssh/id", "~user/.ssh/id"},
               {"keys/~/id", "keys/~/id"}};
  for (const auto& p : paths) {
    Form->PrivateKeyEdit->setText(p.Typed);
    EXPECT_EQ(Form->Values().PrivateKeyFile, p.Used) << p.Typed;
  }

  Form->PrivateKeyEdit->setText("/keys/beta.ppk");
  Form->ConnectButtonClick();
  EXPECT_TRUE(Accepted());
  // The key is written as the last line of beta's section, after Port.
  EXPECT_TRUE(ServersIni().endsWith("Port=22\nPrivateKeyFile=/keys/beta.ppk\n"))
      << ServersIni().toStdString();
  // The host without a key is written as before, without the key.
  EXPECT_TRUE(ServersIni().contains("StartingDir=/home/ann\nPort=2222\n[beta - bob]"))
      << ServersIni().toStdString();
  Form->FormShow();
  Pick(1);
  EXPECT_EQ(Form->PrivateKeyEdit->text(), "/keys/beta.ppk");
}

// The way of saving belongs to a saved host: read from the file, given to
// the connection, written back only for a host that has it.
TEST_F(ConnectDialogTest, ReplaceOnSaveFollowsTheSavedHost) {
  // ReplaceOnSave=1 lands in beta's section, the last one.
  WriteServersIni(QByteArray(TwoHosts) + "ReplaceOnSave=1\n");
  Form->FormShow();
  Pick(0);
  EXPECT_FALSE(Form->ReplaceOnSaveBox->isChecked());
  EXPECT_FALSE(Form->Values().ReplaceOnSave);
  Pick(1);
  EXPECT_TRUE(Form->ReplaceOnSaveBox->isChecked());
  EXPECT_TRUE(Form->Values().ReplaceOnSave);
  Form->ReplaceOnSaveBox->setChecked(false);
  Form->ConnectButtonClick();
  EXPECT_TRUE(Accepted());
  EXPECT_FALSE(Form->Values().ReplaceOnSave);
  // Unticked for beta, the line is kept and written as 0, not dropped.
  EXPECT_TRUE(ServersIni().endsWith("Port=22\nReplaceOnSave=0\n")) << ServersIni().toStdString();
  EXPECT_TRUE(ServersIni().contains("StartingDir=/home/ann\nPort=2222\n[beta - bob]"))
      << ServersIni().toStdString();
  Form->FormShow();
  Pick(0);
  Form->ReplaceOnSaveBox->setChecked(true);
  Form->ConnectButtonClick();
  // After it is ticked for alpha, alpha's section gains the line right after its Port.
  EXPECT_TRUE(ServersIni().contains("Port=2222\nReplaceOnSave=1\n[beta - bob]"))
      << ServersIni().toStdString();
}

TEST_F(ConnectDialogTest, BrowseStartsInSshFolderOrAtTheKeyNamed) {
  QStringList starts;
  QString answer = Home->Path() + "/.ssh/id_ed25519";
  // The hook replaces the file chooser: it records where browsing starts and returns the chosen
  // path, which is empty for a cancel.
  Form->SetChooseFileHook([&](const QString& Start) {
    starts << Start;
    return answer;
  });
  Form->BrowseButton->click();
  EXPECT_EQ(Form->PrivateKeyEdit->text(), answer);
  answer = "";  // cancelled: the field keeps its key
  Form->BrowseButton->click();
  EXPECT_EQ(Form->PrivateKeyEdit->text(), Home->Path() + "/.ssh/id_ed25519");
  Form->PrivateKeyEdit->setText("~/keys/k.ppk");
  Form->BrowseButton->click();
  // Browsing starts in ~/.ssh when the field is empty, and at the named key otherwise, with a
  // leading "~/" expanded.
  EXPECT_EQ(starts, (QStringList{Home->Path() + "/.ssh", Home->Path() + "/.ssh/id_ed25519",
                                 Home->Path() + "/keys/k.ppk"}));
}

// Removing asks first; a yes takes the host out of the file and the box and
// shows the next one, a no changes nothing. Delete on the box does the same.
TEST_F(ConnectDialogTest, RemoveAsksThenTakesTheHostOut) {
  WriteServersIni(TwoHosts);
  QStringList questions;
  bool yes = false;
  // The hook records each removal question and answers it with yes.
  Form->SetConfirmHook([&](const QString& Question) {
    questions << Question;
    return yes;
  });
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  EXPECT_TRUE(Form->RemoveButton->isEnabled());

  // A no leaves both the box and the file exactly as written.
  Form->RemoveButton->click();
  EXPECT_EQ(questions, QStringList{"Remove the saved host alpha - ann?"});
  EXPECT_EQ(BoxItems(), (QStringList{"alpha - ann", "beta - bob"}));
  EXPECT_EQ(ServersIni(), TwoHosts);

  yes = true;
  Form->RemoveButton->click();
  EXPECT_EQ(BoxItems(), QStringList{"beta - bob"});
  EXPECT_EQ(ServersIni(),
            "[beta - bob]\nHostName=beta\nUserName=bob\nPassword=\nStartingDir=\nPort=22\n");
  // Removing alpha shows beta, the host that followed it.
  EXPECT_EQ(Form->HostNameEdit->text(), "beta");

  Form->HostsBox->setFocus();
  QTest::keyClick(Form->HostsBox, Qt::Key_Delete);
  EXPECT_EQ(questions.last(), "Remove the saved host beta - bob?");
  EXPECT_EQ(Form->HostsBox->count(), 0);
  // With no host left, Remove is disabled.
  EXPECT_FALSE(Form->RemoveButton->isEnabled());
  EXPECT_EQ(SavedHosts(), QStringList());
  // Nothing left to remove, nothing asked.
  QTest::keyClick(Form->HostsBox, Qt::Key_Delete);
  EXPECT_EQ(questions.size(), 3);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
}

TEST_F(ConnectDialogTest, SaveFailureIsShownAndTheDialogStillCloses) {
  Form->FormShow();
  // A folder where the file should be: no new file can be renamed over it.
  QDir().mkpath(TServers::FileName());
  Fill("host", "22", "user", "pw");
  Form->SaveHostBox->setChecked(true);
  Form->SavePasswordBox->setChecked(true);
  Form->ConnectButtonClick();
  // Exactly one error is reported, and the dialog still accepts with the typed values.
  EXPECT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Accepted());
  EXPECT_EQ(Form->Values().HostName, "host");
}

}  // namespace
