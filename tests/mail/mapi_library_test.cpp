// MAPI.DLL itself, called as the program calls it: sessions, the Maildir stepped through, read and
// deleted, messages sent through the send command, and the sign-in dialog.
#include <gtest/gtest.h>

#include <cstdlib>

#include "mapi/message_reader.h"
#include "mapi/mime_codec.h"
#include "tests/mail/mail_fixture.h"

namespace {

using fixtures::Mail;
using fixtures::Press;
using mailtest::AppearsSoon;
using mailtest::Slurp;

// The helpers look up each entry point by its exported name and call it through a typed pointer,
// so the tests pass the same arguments, handles and buffers that a caller of the DLL passes. They
// hand results back unjudged, apart from LogOn, which expects success; each test then states the
// code it wants.
class MailLibrary : public Mail {
 protected:
  // No profile name or password is passed. The check is EXPECT because a fatal assertion cannot
  // stand in a function that returns a value; `session` starts at 0, so a log-on that fails
  // without writing a handle returns 0.
  LHANDLE LogOn(MapiFlags flags = 0) {
    LHANDLE session = 0;
    EXPECT_EQ(Entry<MapiLogonProc>("MAPILogon")(frameWindow, nullptr, nullptr, flags, 0, &session), SUCCESS_SUCCESS);
    return session;
  }
  // An empty seed asks for the first message, any other seed for the one after it. `found` is
  // overwritten even when the call fails, so its content means something only after
  // SUCCESS_SUCCESS. The buffer has the long size whatever the flags say; passing 0 instead of the
  // default asks for short identifiers.
  unsigned long FindNext(LHANDLE session, const std::string& seed, std::string& found,
                         MapiFlags flags = MAPI_LONG_MSGID) {
    // Starts as a terminated text, so copying it into `found` is well defined even when the call
    // writes nothing.
    char id[kMapiLongIdSize] = "untouched";
    unsigned long result =
        Entry<MapiFindNextProc>("MAPIFindNext")(session, frameWindow, nullptr, seed.c_str(), flags, 0, id);
    found = id;
    return result;
  }
  // With flags 0 the message goes straight out; with MAPI_DIALOG the compose step comes first. The
  // message is taken by reference, so a test can change one field and send the same structure
  // again.
  unsigned long Send(LHANDLE session, MapiMessage& message, MapiFlags flags = 0) {
    return Entry<MapiSendMailProc>("MAPISendMail")(session, frameWindow, &message, flags, 0);
  }
};

TEST_F(MailLibrary, SessionsAreWholeHandlesAndEndOnce) {
  LHANDLE session = LogOn();
  // This also carries the checks below: were the handle to fit in 16 bits, masking it with 0xFFFF
  // would give the same live session and the refusals could not show.
  EXPECT_GT(session, 0xFFFFu) << "a handle cut to 16 bits must not pass for a session";
  auto logOff = Entry<MapiLogoffProc>("MAPILogoff");
  std::string found;
  EXPECT_EQ(FindNext(session & 0xFFFF, "", found), MAPI_E_INVALID_SESSION);
  EXPECT_EQ(logOff(session & 0xFFFF, frameWindow, 0, 0), MAPI_E_INVALID_SESSION);
  // The cut handle is tried while the real session is still open, so its refusal is not just that
  // of a closed one. After this first log-off the same value must be refused by a second log-off
  // and by a search alike.
  EXPECT_EQ(logOff(session, frameWindow, 0, 0), SUCCESS_SUCCESS);
  EXPECT_EQ(logOff(session, frameWindow, 0, 0), MAPI_E_INVALID_SESSION);
  EXPECT_EQ(FindNext(session, "", found), MAPI_E_INVALID_SESSION);
}

TEST_F(MailLibrary, TheInboxIsSteppedReadAndDeletedInDeliveryOrder) {
  // Delivery order comes from the leading second, not from the spelling: 999 before 1000.
  Deliver("1000.M2P1.host", "second");
  // Delivered after 1000, and sorting after it as text because '9' is greater than '1', so neither
  // arrival nor spelling can give the expected order by chance.
  Deliver("999.M1P1.host", "first");
  std::ofstream(maildir / "cur" / "1001.M3P1.host:2,F") << "Subject: third\n\nflagged by another client\n";
  // The link leads to a file that normally exists and can be read, so leaving it out has to rest
  // on its being a link and not on a failed open.
  std::filesystem::create_symlink("/etc/passwd", maildir / "new" / "1002.link");
  std::ofstream(maildir / "new" / ".hidden") << "Subject: not mail\n\n";
  LHANDLE session = LogOn();
  std::string first, second, third, past;
  ASSERT_EQ(FindNext(session, "", first), SUCCESS_SUCCESS);
  EXPECT_EQ(first, "999.M1P1.host");
  ASSERT_EQ(FindNext(session, first, second), SUCCESS_SUCCESS);
  EXPECT_EQ(second, "1000.M2P1.host");
  ASSERT_EQ(FindNext(session, second, third), SUCCESS_SUCCESS);
  EXPECT_EQ(third, "1001.M3P1.host") << "the identifier is the part before ':2,'";
  EXPECT_EQ(FindNext(session, third, past), MAPI_E_NO_MESSAGES) << "links and hidden names are no mail";

  // Reading moves the message to cur/ with the seen flag and gives its texts.
  auto read = Entry<MapiReadMailProc>("MAPIReadMail");
  auto freeBuffer = Entry<MapiFreeBufferProc>("MAPIFreeBuffer");
  MapiMessage* message = nullptr;
  ASSERT_EQ(read(session, frameWindow, first.c_str(), 0, 0, &message), SUCCESS_SUCCESS);
  ASSERT_TRUE(message);
  EXPECT_STREQ(message->lpszSubject, "first");
  EXPECT_STREQ(message->lpszNoteText, "Hello from first\n");
  // The flag tells the state before this call: the message was still in new/, so it is reported
  // unread although the same call marks it seen.
  EXPECT_EQ(message->flFlags & MAPI_UNREAD, MAPI_UNREAD);
  ASSERT_TRUE(message->lpOriginator);
  EXPECT_STREQ(message->lpOriginator->lpszName, "Ann");
  // The address comes back with the SMTP: prefix. Sending takes that form too, as the test of sent
  // mail shows, so an originator's address can be used for a reply.
  EXPECT_STREQ(message->lpOriginator->lpszAddress, "SMTP:ann@example.com");
  ASSERT_EQ(message->nRecipCount, 1u);
  EXPECT_EQ(message->lpRecips[0].ulRecipClass, MAPI_TO);
  EXPECT_EQ(freeBuffer(message), SUCCESS_SUCCESS);
  // The stale pointer is handed back on purpose; the second call has to answer with an error
  // instead of freeing again.
  EXPECT_EQ(freeBuffer(message), MAPI_E_FAILURE) << "a buffer is freed once";
  // The expected names stand in plain character order, not in delivery order, which is why 1001
  // comes before 999 in the list for cur/.
  EXPECT_EQ(Files("new"), (std::vector<std::string>{".hidden", "1000.M2P1.host", "1002.link"}));
  EXPECT_EQ(Files("cur"), (std::vector<std::string>{"1001.M3P1.host:2,F", "999.M1P1.host:2,S"}));

  // Another client flags the read message; its identifier still reaches it. Reading the flagged
  // one keeps that client's flag beside the seen flag.
  std::filesystem::rename(maildir / "cur" / "999.M1P1.host:2,S", maildir / "cur" / "999.M1P1.host:2,RS");
  // The identifier carries no flags, so 999.M1P1.host finds the file whether its name ends in S or
  // in RS. MAPI_PEEK asks for a read that leaves the message's state alone.
  ASSERT_EQ(read(session, frameWindow, first.c_str(), MAPI_PEEK, 0, &message), SUCCESS_SUCCESS);
  EXPECT_EQ(message->flFlags & MAPI_UNREAD, 0u);
  freeBuffer(message);
  ASSERT_EQ(read(session, frameWindow, third.c_str(), 0, 0, &message), SUCCESS_SUCCESS);
  freeBuffer(message);
  // Flags are kept in alphabetical order, as Maildir names require: F with S added becomes FS. The
  // peeked message still has the RS the other client gave it.
  EXPECT_EQ(Files("cur"), (std::vector<std::string>{"1001.M3P1.host:2,FS", "999.M1P1.host:2,RS"}));
  std::string unread;
  // The first and third messages now carry S, which leaves 1000 in new/ as the one unread message.
  ASSERT_EQ(FindNext(session, "", unread, MAPI_LONG_MSGID | MAPI_UNREAD_ONLY), SUCCESS_SUCCESS);
  EXPECT_EQ(unread, second);

  // Deleting the second: stepping on from it continues with the third.
  auto remove = Entry<MapiDeleteMailProc>("MAPIDeleteMail");
  EXPECT_EQ(remove(session, frameWindow, second.c_str(), 0, 0), SUCCESS_SUCCESS);
  EXPECT_EQ(remove(session, frameWindow, second.c_str(), 0, 0), MAPI_E_INVALID_MESSAGE);
  EXPECT_EQ(read(session, frameWindow, second.c_str(), 0, 0, &message), MAPI_E_INVALID_MESSAGE);
  std::string after;
  // The seed names a file that is gone, so the place to go on from has to come from the identifier
  // itself: after 1000 the next is 1001.
  ASSERT_EQ(FindNext(session, second, after), SUCCESS_SUCCESS);
  EXPECT_EQ(after, third);
  EXPECT_EQ(Files("new"), (std::vector<std::string>{".hidden", "1002.link"}));
}

TEST_F(MailLibrary, AnIdentifierIsNeverCutToFitTheShortBuffer) {
  // 5 + 80 + 5 = 90 characters, too many for a short identifier but not for a long one. Its
  // second, 1000, puts it ahead of the short name, so passing over it shows in the result.
  const std::string longName = "1000." + std::string(80, 'x') + ".host";
  Deliver(longName, "long");
  Deliver("1001.short.host", "short");
  LHANDLE session = LogOn();
  std::string found;
  ASSERT_EQ(FindNext(session, "", found, 0), SUCCESS_SUCCESS);
  EXPECT_EQ(found, "1001.short.host") << "the short buffer passes over what does not fit";
  // The same question with the long flag gives the first message, so the short search skipped it
  // without losing or changing it.
  ASSERT_EQ(FindNext(session, "", found), SUCCESS_SUCCESS);
  EXPECT_EQ(found, longName);
}

TEST_F(MailLibrary, AttachmentsOfAReadMessageAreSavedWhole) {
  std::string bytes;
  // 7 is odd, so the products modulo 256 run through all 256 byte values before repeating. The
  // 3000 bytes thus hold zeros, carriage returns and line feeds, and any handling as text would
  // change them.
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 7);
  std::ofstream(maildir / "new" / "1.att.host")
      << "Subject: files\nContent-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nsee\n"
      << "--b\nContent-Type: application/zip; name=\"../../evil.zip\"\nContent-Transfer-Encoding: base64\n\n"
      << mailtext::Base64Encode(bytes) << "\n--b--\n";
  LHANDLE session = LogOn();
  MapiMessage* message = nullptr;
  ASSERT_EQ(Entry<MapiReadMailProc>("MAPIReadMail")(session, frameWindow, "1.att.host", 0, 0, &message),
            SUCCESS_SUCCESS);
  // No line end follows "see": in MIME the line break before a boundary belongs to the boundary,
  // not to the part.
  EXPECT_STREQ(message->lpszNoteText, "see");
  ASSERT_EQ(message->nFileCount, 1u);
  // The name is reported just as the sender wrote it, while the path below uses only its last
  // part: "../../evil.zip" is saved as "1-evil.zip". Code that writes files should therefore go by
  // lpszPathName.
  EXPECT_STREQ(message->lpFiles[0].lpszFileName, "../../evil.zip");
  // The path is copied out of the message, so `saved` does not depend on the buffer that is freed
  // at the end.
  std::filesystem::path saved = message->lpFiles[0].lpszPathName;
  EXPECT_EQ(saved.filename(), "1-evil.zip") << "a saved file stays in its folder";
  EXPECT_EQ(Slurp(saved), bytes);
  // The test clears the saved attachment away itself, together with the folder made for it.
  std::filesystem::remove_all(saved.parent_path());
  Entry<MapiFreeBufferProc>("MAPIFreeBuffer")(message);
}

TEST_F(MailLibrary, TheSettingsAreReadBackWholeAtAnyLength) {
  mailsettings::Settings settings = mailsettings::Read();
  // The folder text has 1 + 300 + 1 + 4500 = 4802 characters and the command below 15 + 5000 =
  // 5015, so a read through a modest fixed buffer would cut them. A folder name of 4500 characters
  // cannot exist on common file systems; the settings keep the text without looking for the
  // folder.
  settings.maildir = "/" + std::string(300, 'm') + "/" + std::string(4500, 'd');
  settings.sendCommand = "sendmail -t -f " + std::string(5000, 's');
  ASSERT_TRUE(mailsettings::Write(settings));
  mailsettings::Settings back = mailsettings::Read();
  EXPECT_EQ(back.maildir, settings.maildir);
  EXPECT_EQ(back.sendCommand, settings.sendCommand);
}

TEST_F(MailLibrary, SentMailCarriesTheTypedHeadersAndTheArchive) {
  // A real archive is built with the system's zip, which must be installed. The inner quotes keep
  // a test folder with blanks in its path in one piece.
  ASSERT_EQ(
      std::system(("cd '" + (root / "c" / "WORK").string() + "' && echo data > a.txt && zip -q A.ZIP a.txt").c_str()),
      0);
  mailsettings::Settings settings = mailsettings::Read();
  // Stored before LogOn, so the session starts with this sender in place.
  settings.from = "me@example.com";
  ASSERT_TRUE(mailsettings::Write(settings));
  LHANDLE session = LogOn();
  // The line break is followed by text shaped like a header. It must reach the receiver as part of
  // the subject, with a blank for the break.
  char subject[] = "Grüße\nBcc: evil@example.com";
  char text[] = "Line one\r\nLine two\n";
  char name[] = "Ann";
  char to[] = "SMTP:ann@example.com";
  char cc[] = "bob@example.com";
  char path[] = "C:\\WORK\\A.ZIP";
  MapiRecipDesc recipients[] = {{0, MAPI_TO, name, to, 0, nullptr}, {0, MAPI_CC, nullptr, cc, 0, nullptr}};
  // No file name is given beside the path, so the attachment takes the last part of C:\WORK\A.ZIP
  // as its name.
  MapiFileDesc file{0, 0, 0, path, nullptr, nullptr};
  MapiMessage message{0, subject, text, nullptr, nullptr, nullptr, 0, nullptr, 2, recipients, 1, &file};
  ASSERT_EQ(Send(session, message), SUCCESS_SUCCESS);

  EXPECT_EQ(Slurp(recorder.string() + ".args"), "-t\n-oi\n") << "the command's own arguments, as configured";
  std::vector<std::string> headers = RecordedHeaders();
  auto has = [&headers](const std::string& line) {
    return std::find(headers.begin(), headers.end(), line) != headers.end();
  };
  EXPECT_TRUE(has("To: Ann <ann@example.com>"));
  EXPECT_TRUE(has("Cc: bob@example.com"));
  EXPECT_TRUE(has("From: me@example.com"));
  // rfind with position 0 can match only at the start of the line, so "Bcc:" inside the subject
  // line is allowed and a header line of its own is not.
  for (const std::string& line : headers) EXPECT_NE(line.rfind("Bcc:", 0), 0u) << "typed text started a header";
  const std::string raw = Slurp(recorder.string() + ".message");
  mailtext::Incoming back = mailtext::ParseMessage(raw, false);
  EXPECT_EQ(back.subject, "Grüße Bcc: evil@example.com");
  // The text was given with mixed line ends, CR LF and then LF; parsed back, both lines end in LF.
  EXPECT_EQ(back.text, "Line one\nLine two\n");
  ASSERT_EQ(back.files.size(), 1u);
  EXPECT_EQ(back.files[0].name, "A.ZIP");
  EXPECT_EQ(back.files[0].bytes, Slurp(root / "c" / "WORK" / "A.ZIP"));

  // What cannot go out says so and sends nothing.
  char missing[] = "C:\\WORK\\GONE.ZIP";
  file.lpszPathName = missing;
  // The record of the successful send must go first, or the check for its absence below would find
  // the old one.
  std::filesystem::remove(recorder.string() + ".message");
  EXPECT_EQ(Send(session, message), MAPI_E_ATTACHMENT_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(recorder.string() + ".message"));
  // Without the missing attachment the recipient's class is the one thing left to refuse. 7 is
  // none of the MAPI recipient classes.
  message.nFileCount = 0;
  recipients[0].ulRecipClass = 7;
  EXPECT_EQ(Send(session, message), MAPI_E_BAD_RECIPTYPE);
  message.nRecipCount = 0;
  EXPECT_EQ(Send(session, message), MAPI_E_INVALID_RECIPS);
  // The message is made whole again, so the failure expected below can come only from the send
  // command.
  message.nRecipCount = 2;
  recipients[0].ulRecipClass = MAPI_TO;
  mailsettings::Settings refusing = mailsettings::Read();
  refusing.sendCommand = refuser.string();
  ASSERT_TRUE(mailsettings::Write(refusing));
  // A new log-on after the change, so the result does not depend on whether an open session keeps
  // the settings it began with.
  LHANDLE second = LogOn();
  EXPECT_EQ(Send(second, message), MAPI_E_FAILURE) << "a send command that fails is no success";
}

TEST_F(MailLibrary, TheComposeDialogSendsWhatIsTypedAndShowsWhatFails) {
  LHANDLE session = LogOn();
  char subject[] = "Archive", name[] = "Zoë, Q.", address[] = "zoe@example.com";
  MapiRecipDesc cc{0, MAPI_CC, name, address, 0, nullptr};
  MapiMessage message{};
  // Only a subject and a Cc recipient are given. To stays empty, and the first OK in the dialog
  // must trip over that.
  message.lpszSubject = subject;
  message.nRecipCount = 1;
  message.lpRecips = &cc;
  // Each step gets the dialog in turn, and a later step runs only if the dialog outlived the
  // earlier OK. In this dialog 201 is To, 202 Cc, 203 the subject and 205 the text.
  fixtures::WithSteps([&] { EXPECT_EQ(Send(session, message, MAPI_DIALOG), SUCCESS_SUCCESS); },
                      {[](HWND dialog) {
                         EXPECT_EQ(fixtures::ItemText(dialog, 203), "Archive");
                         // The name contains a comma, which would otherwise part it into two
                         // recipients, so it is shown in quotes.
                         EXPECT_EQ(fixtures::ItemText(dialog, 202), "\"Zoë, Q.\" <zoe@example.com>")
                             << "as a person types it";
                         Press(dialog, IDOK);  // no recipient yet: told so, the dialog stays
                       },
                       [](HWND dialog) {
                         SetDlgItemText(dialog, 201, "not an address");
                         Press(dialog, IDOK);
                       },
                       [](HWND dialog) {
                         SetDlgItemText(dialog, 201, "Jürgen <j@example.de>");
                         SetDlgItemText(dialog, 203, "Hi\r\nX-Injected: yes");
                         SetDlgItemText(dialog, 205, "Body");
                         Press(dialog, IDOK);
                       }});
  // One box for the empty To and one for the bad address; the third OK adds none.
  ASSERT_EQ(KxTestMessageBoxes().size(), 2u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text, "Give at least one recipient in To.");
  EXPECT_EQ(KxTestMessageBoxes()[1].text, "\"not an address\" is not a mail address.");
  std::vector<std::string> headers = RecordedHeaders();
  // A name outside ASCII goes out as a UTF-8 encoded word, while the address beside it stays
  // plain.
  EXPECT_NE(std::find(headers.begin(), headers.end(), "To: =?UTF-8?B?SsO8cmdlbg==?= <j@example.de>"), headers.end());
  EXPECT_NE(std::find(headers.begin(), headers.end(), "Cc: =?UTF-8?B?Wm/DqywgUS4=?= <zoe@example.com>"), headers.end());
  for (const std::string& line : headers) EXPECT_NE(line.rfind("X-Injected", 0), 0u) << "typed text started a header";
  EXPECT_EQ(mailtext::ParseMessage(Slurp(recorder.string() + ".message"), false).text, "Body\n");

  // A failing send command is shown with its status and the dialog stays for another try.
  mailsettings::Settings refusing = mailsettings::Read();
  refusing.sendCommand = refuser.string();
  ASSERT_TRUE(mailsettings::Write(refusing));
  LHANDLE second = LogOn();
  // The two boxes from the first half would otherwise be counted with the one expected here.
  KxTestClearMessageBoxes();
  // MAPI_USER_ABORT is the answer to the Cancel in the second step. The failed send itself does
  // not end the call, it only shows its box.
  fixtures::WithSteps([&] { EXPECT_EQ(Send(second, message, MAPI_DIALOG), MAPI_USER_ABORT); },
                      {[](HWND dialog) {
                         SetDlgItemText(dialog, 201, "a@example.com");
                         Press(dialog, IDOK);
                       },
                       [](HWND dialog) { Press(dialog, IDCANCEL); }});
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text,
            "The mail was not sent: " + refuser.string() + " ended with status 3: no relay");
}

TEST_F(MailLibrary, DocumentsAreSentFromTheComposeDialog) {
  // B.ZIP is a byte copy of A.ZIP, so it is the names that tell the two attachments apart.
  ASSERT_EQ(std::system(("cd '" + (root / "c" / "WORK").string() +
                         "' && echo a > a.txt && zip -q A.ZIP a.txt && cp A.ZIP B.ZIP")
                            .c_str()),
            0);
  auto sendDocuments = MapiEntryOf<unsigned long (*)(uintptr_t, const char*, const char*, const char*, unsigned long)>(
      "MAPISendDocuments");
  ASSERT_TRUE(sendDocuments);
  fixtures::WithSteps(
      [&] {
        // The delimiter splits both lists, and paths and names pair up by position: B.ZIP goes
        // with second.zip. The given names are the ones shown in the dialog and sent.
        EXPECT_EQ(sendDocuments(frameWindow, ";", "C:\\WORK\\A.ZIP;C:\\WORK\\B.ZIP", "first.zip;second.zip", 0),
                  SUCCESS_SUCCESS);
      },
      {[](HWND dialog) {
        EXPECT_EQ(fixtures::ItemText(dialog, 204), "first.zip, second.zip");
        SetDlgItemText(dialog, 201, "ann@example.com");
        Press(dialog, IDOK);
      }});
  mailtext::Incoming sent = mailtext::ParseMessage(Slurp(recorder.string() + ".message"), false);
  ASSERT_EQ(sent.files.size(), 2u);
  EXPECT_EQ(sent.files[1].name, "second.zip");
  EXPECT_EQ(sent.files[1].bytes, Slurp(root / "c" / "WORK" / "B.ZIP"));
  KxTestClearMessageBoxes();
  // Called without any dialog steps, since a missing file must be reported before the compose
  // dialog would open.
  EXPECT_EQ(sendDocuments(frameWindow, ";", "C:\\WORK\\GONE.ZIP", nullptr, 0), MAPI_E_ATTACHMENT_NOT_FOUND);
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text, "The file to send was not found: C:\\WORK\\GONE.ZIP");
}

TEST_F(MailLibrary, TheSignInDialogSetsUpAMailFolderOnce) {
  // A null value deletes the key, so the program starts without a mail folder.
  ASSERT_TRUE(WritePrivateProfileString("Mail", "Maildir", nullptr, "MAPI.INI"));
  const std::filesystem::path fresh = root / "new mail";
  setenv("MAILDIR", fresh.c_str(), 1);
  LHANDLE session = 0;
  auto logOn = Entry<MapiLogonProc>("MAPILogon");
  EXPECT_EQ(logOn(frameWindow, nullptr, nullptr, 0, 0, &session), MAPI_E_LOGIN_FAILURE) << "no dialog without the flag";
  // Cancelling must store nothing: the next log-on with the flag has to open the dialog again.
  fixtures::WithSteps(
      [&] { EXPECT_EQ(logOn(frameWindow, nullptr, nullptr, MAPI_LOGON_UI, 0, &session), MAPI_USER_ABORT); },
      {[](HWND dialog) { Press(dialog, IDCANCEL); }});
  // Queued ahead, because a box raised while OK is being handled has to find its answer waiting.
  KxTestQueueMessageBoxAnswer(IDYES);
  fixtures::WithSteps(
      [&] { EXPECT_EQ(logOn(frameWindow, nullptr, nullptr, MAPI_LOGON_UI, 0, &session), SUCCESS_SUCCESS); },
      {[&](HWND dialog) {
        EXPECT_EQ(fixtures::ItemText(dialog, 101), fresh.string()) << "$MAILDIR is offered";
        EXPECT_EQ(fixtures::ItemText(dialog, 102), recorder.string() + " -t -oi");
        SetDlgItemText(dialog, 103, "Me <me@example.com>");
        Press(dialog, IDOK);
      }});
  // Removed before the settings are read back, so the second log-on rests on what was saved and
  // not on the environment.
  unsetenv("MAILDIR");
  EXPECT_TRUE(std::filesystem::is_directory(fresh / "new") && std::filesystem::is_directory(fresh / "cur") &&
              std::filesystem::is_directory(fresh / "tmp"));
  EXPECT_EQ((std::filesystem::status(fresh).permissions() & std::filesystem::perms::all),
            std::filesystem::perms::owner_all);
  EXPECT_EQ(mailsettings::Read().maildir, fresh.string());
  EXPECT_EQ(mailsettings::Read().from, "me@example.com");
  // Set up: the next log-on asks nothing.
  LHANDLE again = 0;
  // The dialog is still allowed by the flag, but no step is there to answer it, so success means
  // that none was needed.
  EXPECT_EQ(logOn(frameWindow, nullptr, nullptr, MAPI_LOGON_UI, 0, &again), SUCCESS_SUCCESS);
  EXPECT_NE(again, session);
  const std::string ini = Slurp(dir.path() + "/MAPI.INI");
  // The first letter is left out so that both "Password" and "password" would be found.
  EXPECT_EQ(ini.find("assword"), std::string::npos) << ini;
}

}  // namespace

namespace {

TEST_F(MailLibrary, ComposingGoesToTheDesktopsMailProgramOnlyWhenChosenAndPresent) {
  ASSERT_EQ(
      std::system(("cd '" + (root / "c" / "WORK").string() + "' && echo data > a.txt && zip -q A.ZIP a.txt").c_str()),
      0);
  // Stand-ins for the desktop's tools: a mailto: handler while `handler` exists, and xdg-email
  // recording what it was handed.
  const std::filesystem::path bin = root / "bin";
  std::filesystem::create_directory(bin);
  // The script exits with 0 either way; a missing handler shows only as empty output.
  std::ofstream(bin / "xdg-mime")
      << "#!/bin/sh\n[ -f \"$(dirname \"$0\")/handler\" ] && echo fakemail.desktop\nexit 0\n";
  std::ofstream(bin / "xdg-email") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n";
  for (const char* tool : {"xdg-mime", "xdg-email"}) chmod((bin / tool).c_str(), 0755);
  // Copied into a string at once, because the setenv below may invalidate the pointer getenv
  // returned.
  const std::string path = getenv("PATH");
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);

  char subject[] = "Hi\nthere", text[] = "Body", to[] = "ann@example.com", cc[] = "SMTP:bob@example.com";
  char file[] = "C:\\WORK\\A.ZIP";
  MapiRecipDesc recipients[] = {{0, MAPI_TO, nullptr, to, 0, nullptr}, {0, MAPI_CC, nullptr, cc, 0, nullptr}};
  MapiFileDesc files[] = {{0, 0, 0, file, nullptr, nullptr}};
  MapiMessage message{0, subject, text, nullptr, nullptr, nullptr, 0, nullptr, 2, recipients, 1, files};
  struct Case {
    const char* compose;
    bool handler, handedOver;
  } cases[] = {{mailsettings::kComposeOnDesktop, true, true},
               {mailsettings::kComposeOnDesktop, false, false},
               {mailsettings::kComposeHere, true, false}};
  for (const Case& c : cases) {
    // Both marks of the round before are removed, so the record found at the end belongs to this
    // case.
    std::filesystem::remove(bin / "xdg-email.args");
    std::filesystem::remove(bin / "handler");
    if (c.handler) std::ofstream(bin / "handler") << "";
    mailsettings::Settings settings = mailsettings::Read();
    settings.compose = c.compose;
    ASSERT_TRUE(mailsettings::Write(settings));
    LHANDLE session = LogOn();
    if (c.handedOver) {
      // No dialog steps here: the desktop's program takes the message and the call returns success
      // on its own.
      EXPECT_EQ(Send(session, message, MAPI_DIALOG), SUCCESS_SUCCESS);
    } else {
      fixtures::WithSteps([&] { EXPECT_EQ(Send(session, message, MAPI_DIALOG), MAPI_USER_ABORT) << c.compose; },
                          {[](HWND dialog) { Press(dialog, IDCANCEL); }});
    }
    EXPECT_EQ(std::filesystem::exists(bin / "xdg-email.args"), c.handedOver) << c.compose << c.handler;
  }
  // The last case composed in the program itself, so handler and setting are put back for one more
  // send whose arguments are then compared.
  std::ofstream(bin / "handler") << "";
  mailsettings::Settings settings = mailsettings::Read();
  settings.compose = mailsettings::kComposeOnDesktop;
  ASSERT_TRUE(mailsettings::Write(settings));
  ASSERT_EQ(Send(LogOn(), message, MAPI_DIALOG), SUCCESS_SUCCESS);
  setenv("PATH", path.c_str(), 1);
  // One argument per line. The line break in the subject has become a blank, the SMTP: prefix is
  // gone from the Cc address, the DOS path is given as the host's path, and the To address comes
  // last as a mailto: link.
  EXPECT_EQ(Slurp(bin / "xdg-email.args"),
            "--utf8\n--cc\nbob@example.com\n--subject\nHi there\n--body\nBody\n--attach\n" +
                (root / "c" / "WORK" / "A.ZIP").string() + "\nmailto:ann@example.com\n");
}

}  // namespace
