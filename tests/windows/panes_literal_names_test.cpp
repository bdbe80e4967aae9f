// File rows whose names hold pattern or drive characters are looked up by their names.
#include <gtest/gtest.h>

#include <map>

#include "kx52/windows/directory_pane.h"
#include "tests/windows/panes_fixture.h"

namespace {

using Panes = fixtures::Panes;

TEST_F(Panes, NamesHoldingWildcardsOrAColonShowTheirOwnSizes) {
  // "a(b.txt" sorts before "a*b.txt", so a lookup as a pattern would take its size for the others.
  std::map<std::string, size_t> files = {{"a*b.txt", 1}, {"axxb.txt", 22}, {"a(b.txt", 333}, {"a?b.txt", 4}, {"x:y.txt", 55}};
  for (const auto& [name, bytes] : files) WriteFile(root / "c/WORK" / name, bytes);
  ASSERT_EQ(_chdir("C:\\WORK"), 0);
  SendMessage(list(), LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>("*.*"));
  FormatDirectoryRows(list());
  std::map<std::string, std::string> sizes;
  for (const std::string& row : Rows()) {
    // name \t name \t size \t date \t time
    size_t first = row.find('\t'), second = row.find('\t', first + 1), third = row.find('\t', second + 1);
    sizes[row.substr(0, first)] = row.substr(second + 1, third - second - 1);
  }
  ASSERT_EQ(sizes.size(), files.size());
  for (const auto& [name, bytes] : files) EXPECT_EQ(sizes[name], std::to_string(bytes)) << name;
  EXPECT_EQ(slot().directoryBytes, 415);
}

}  // namespace
