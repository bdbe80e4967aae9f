// Mail text: header values kept on one line and encoded when they are not ASCII, addresses as
// typed, and the transfer encodings read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapi/message_reader.h"
#include "mapi/message_writer.h"
#include "mapi/mime_codec.h"

namespace {

using namespace mailtext;

// Checks the functions that write and read mail text, by round trips and by fixed inputs with
// known results. Header values must survive encoding and decoding, stay within the line limits and
// hold no break that could begin another header. Tables of addresses and of encoded words from
// other writers settle what is accepted, refused or left unchanged. The last test passes a whole
// multipart message through ParseMessage, where header decoding, transfer decoding and part
// splitting have to work together.
TEST(MailText, EncodedWordsStayShortWholeAndReadBack) {
  const std::string cases[] = {
      "Plain subject",
      "Grüße aus Köln",
      // Long enough for several words, with two-, three- and four-byte characters at every cut.
      std::string(30, 'a') + "ééééééééééééééééééééééééééééééé€€€€€€€€€€€€€€€😀😀😀😀😀😀😀😀😀😀😀😀",
  };
  for (const std::string& text : cases) {
    const std::string encoded = EncodeWords(text);
    EXPECT_EQ(encoded.find_first_of("\r"), std::string::npos);
    EXPECT_EQ(DecodeWords(encoded), text) << encoded;
    if (IsAscii(text)) {
      EXPECT_EQ(encoded, text);
      continue;
    }
    std::string unfolded = encoded;
    for (size_t fold; (fold = unfolded.find("\n ")) != std::string::npos;) unfolded.erase(fold, 2);
    EXPECT_EQ(unfolded.find(' '), std::string::npos) << "only folds stand between words: " << encoded;
    size_t start = 0;
    while (start < encoded.size()) {
      size_t end = encoded.find("\n ", start);
      std::string word = encoded.substr(start, end == std::string::npos ? std::string::npos : end - start);
      EXPECT_LE(word.size(), 75u) << word;
      EXPECT_EQ(word.rfind("=?UTF-8?B?", 0), 0u) << word;
      // Each word decodes to whole characters on its own.
      std::string bytes = DecodeWords(word);
      ASSERT_FALSE(bytes.empty());
      EXPECT_NE(static_cast<unsigned char>(bytes[0]) & 0xC0, 0x80) << word;
      start = end == std::string::npos ? encoded.size() : end + 2;
    }
  }
}

TEST(MailText, LongPlainValuesAreFoldedAndReadBackWhole) {
  // Three shapes of long value: 2289 characters with many places to fold, a run of 1500 with none,
  // and that run after a short word. The run alone is over the limit of 998, so folding at spaces
  // is not enough for it.
  std::string words;
  for (int i = 0; i < 300; ++i) {
    if (i) words += ' ';
    words += "word" + std::to_string(i);
  }
  const std::string run(1500, 'x');
  for (const std::string& text : {words, run, "short " + run}) {
    const std::string header = "Subject: " + EncodeWords(text) + "\n";
    size_t start = 0;
    for (size_t end; (end = header.find('\n', start)) != std::string::npos; start = end + 1)
      EXPECT_LE(end - start, 998u) << "a header line passed the limit";
    // The added empty line ends the headers. With true, ParseMessage reads the headers alone.
    EXPECT_EQ(ParseMessage(header + "\n", true).subject, text);
  }
  EXPECT_NE(EncodeWords(words).find("\n "), std::string::npos) << "folded";
}

TEST(MailText, LineBreaksNeverReachAHeader) {
  // The values cover a lone LF, CR with LF, and a lone CR, in plain text and in text that needs
  // encoding.
  for (const char* value : {"Hi\nBcc: evil@example.com", "Hi\r\nBcc: x@y", "Grüße\rTo: x@y"}) {
    EXPECT_EQ(OneLine(value).find_first_of("\r\n"), std::string::npos) << value;
    EXPECT_EQ(EncodeWords(value).find_first_of("\r"), std::string::npos) << value;
    // If the break were the last character, the index would reach the string's terminating NUL,
    // which is no space, so that case fails too.
    for (size_t at = EncodeWords(value).find('\n'); at != std::string::npos; at = EncodeWords(value).find('\n', at + 1))
      EXPECT_EQ(EncodeWords(value)[at + 1], ' ') << "a break only folds: " << value;
  }
}

TEST(MailText, EncodedWordsOfOtherWritersAreRead) {
  // An underscore in a Q word stands for a space. The space between two neighbouring encoded words
  // is dropped, but one beside plain text is kept. A word in a charset that is not handled, here
  // KOI8-R, and text that merely resembles a word come back unchanged.
  struct Case {
    const char* header;
    const char* text;
  } cases[] = {
      {"=?UTF-8?Q?Caf=C3=A9_ouvert?=", "Café ouvert"},
      {"=?iso-8859-1?q?Gr=FC=DFe?=", "Grüße"},
      {"=?UTF-8?B?R3LDvMOfZQ==?= =?UTF-8?B?IGF1cw==?=", "Grüße aus"},
      {"Re: =?UTF-8?B?R3LDvMOfZQ==?= again", "Re: Grüße again"},
      {"=?KOI8-R?B?99PF?=", "=?KOI8-R?B?99PF?="},
      {"no words = here ?= at all", "no words = here ?= at all"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeWords(c.header), c.text) << c.header;
}

TEST(MailText, AddressesAreTakenAsTyped) {
  // Comma and semicolon both separate addresses, except inside quotes, and a trailing separator
  // adds no entry. An SMTP: prefix is removed. A bare address with a space in it or empty angle
  // brackets makes the whole list fail.
  struct Case {
    const char* typed;
    bool ok;
    std::vector<std::string> formatted;
  } cases[] = {
      {"a@example.com", true, {"a@example.com"}},
      {"Ann <a@example.com>; SMTP:b@example.com, ", true, {"Ann <a@example.com>", "b@example.com"}},
      {"\"Doe, John\" <j@example.com>", true, {"\"Doe, John\" <j@example.com>"}},
      {"Jürgen <j@example.de>", true, {"=?UTF-8?B?SsO8cmdlbg==?= <j@example.de>"}},
      {"two words@example.com", false, {}},
      {"Ann <>", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<Address> list;
    std::string error;
    EXPECT_EQ(ParseAddressList(c.typed, list, error), c.ok) << c.typed;
    // A refused list must come with an error text. What the list then holds is not checked.
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.typed;
      continue;
    }
    std::vector<std::string> formatted;
    for (const Address& a : list) formatted.push_back(FormatAddress(a));
    EXPECT_EQ(formatted, c.formatted) << c.typed;
  }
}

TEST(MailText, Base64AndQuotedPrintableRoundTrip) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // Lengths 0 to 7 cover the empty input and every remainder modulo 3, and so each form of
  // padding.
  for (size_t n = 0; n < 8; ++n) EXPECT_EQ(Base64Decode(Base64Encode(all.substr(0, n))), all.substr(0, n)) << n;
  EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
  EXPECT_EQ(Base64Decode("aGVs\r\nbG8="), "hello") << "line breaks skipped";
  // =3D becomes an equals sign, an = at the end of a line vanishes together with the break, and
  // =ZZ is kept because it is not hexadecimal.
  EXPECT_EQ(QuotedPrintableDecode("a=3Db=\nc =ZZ"), "a=bc =ZZ");
}

TEST(MailText, AMimeMessageGivesItsTextAndFiles) {
  // The boundary contains a semicolon, so parameters must be split with regard to quotes. The
  // attachment has two names, a plain one and an encoded one.
  const std::string raw =
      "From: =?UTF-8?B?SsO8cmdlbg==?= <j@example.de>\n"
      "To: Ann <a@example.com>, b@example.com\n"
      "Cc: c@example.com\n"
      "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\n"
      " folded on\n"
      "Content-Type: multipart/mixed; boundary=\"XX;YY\"\n"
      "\n"
      "preamble\n"
      "--XX;YY\n"
      "Content-Type: text/plain; charset=ISO-8859-1\n"
      "Content-Transfer-Encoding: quoted-printable\n"
      "\n"
      "Hallo J=FCrgen\n"
      "--XX;YY\n"
      "Content-Type: application/zip; name=\"a.zip\"\n"
      "Content-Disposition: attachment; filename*=UTF-8''d%C3%A9j%C3%A0.zip\n"
      "Content-Transfer-Encoding: base64\n"
      "\n"
      "UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA==\n"
      "--XX;YY--\n";
  Incoming in = ParseMessage(raw, false);
  EXPECT_EQ(in.subject, "Grüße folded on");
  EXPECT_EQ(in.from.name, "Jürgen");
  EXPECT_EQ(in.from.address, "j@example.de");
  ASSERT_EQ(in.to.size(), 2u);
  EXPECT_EQ(in.to[1].address, "b@example.com");
  ASSERT_EQ(in.cc.size(), 1u);
  // The =FC byte of the ISO-8859-1 part arrives as UTF-8. The line break before the next boundary
  // belongs to the boundary, so the text has none at its end.
  EXPECT_EQ(in.text, "Hallo Jürgen");
  ASSERT_EQ(in.files.size(), 1u);
  // The encoded filename* is preferred to the name in Content-Type.
  EXPECT_EQ(in.files[0].name, "déjà.zip");
  EXPECT_EQ(in.files[0].bytes, std::string("PK\5\6", 4) + std::string(18, '\0'));
  Incoming envelope = ParseMessage(raw, true);
  EXPECT_EQ(envelope.subject, in.subject);
  EXPECT_TRUE(envelope.text.empty() && envelope.files.empty());
}

}  // namespace
