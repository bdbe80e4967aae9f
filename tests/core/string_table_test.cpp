// The string table file: well formed, one text per number.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <string>

namespace {

// Parses `NUMBER "text"`, where the text holds only the escapes \n \t \\ \".
bool ParseEntry(const std::string& line, int& number, std::string& text) {
  size_t i = 0;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  if (i == 0 || line.compare(i, 2, " \"") != 0 || line.back() != '"' || line.size() < i + 3) return false;
  number = std::stoi(line.substr(0, i));
  text = line.substr(i + 2, line.size() - i - 3);
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '"') return false;
    if (text[k] == '\\') {
      if (k + 1 == text.size() || std::string("nt\\\"").find(text[k + 1]) == std::string::npos) return false;
      ++k;
    }
  }
  return true;
}

TEST(StringTable, EveryLineIsACommentOrOneNumberedText) {
  std::ifstream in(KX_SOURCE_DIR "/kx52/resources/strings.txt");
  ASSERT_TRUE(in);
  std::map<int, std::string> texts;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    int number;
    std::string text;
    ASSERT_TRUE(ParseEntry(line, number, text)) << "line " << lineNumber << ": " << line;
    EXPECT_TRUE(texts.emplace(number, text).second) << "number " << number << " twice";
  }
  // The catalogue's own failures, each formatted with the archive path alone.
  for (int number : {3006, 3035}) {
    ASSERT_TRUE(texts.count(number)) << number;
    const std::string& text = texts[number];
    EXPECT_EQ(text.find("%s"), text.rfind("%")) << number << ": " << text;
  }
  EXPECT_EQ(texts.count(3071), 1u);
  EXPECT_EQ(texts.count(3022), 1u);  // named by the options dialog
}

}  // namespace
