#include "kx52/core/paths.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos.h"
#include "platform/kernel.h"

namespace {

TEST(ProgramFilePath, NamesAFileBesideTheProgramOrNothing) {
  // The program's own directory, in DOS spelling, from the host's view of the running program.
  std::string program = HostPathToDos(KxProgramPath());
  std::string directory = program.substr(0, program.rfind('\\') + 1);
  ASSERT_FALSE(directory.empty());

  EXPECT_EQ(ProgramFilePath("kx52.ini"), directory + "kx52.ini");
  std::string host;
  ASSERT_TRUE(DosPathToHost(ProgramFilePath("kx52.ini"), host));
  EXPECT_EQ(host.substr(0, host.rfind('/')), KxProgramPath().substr(0, KxProgramPath().rfind('/')));

  std::string fits(260 - directory.size(), 'n');
  EXPECT_EQ(ProgramFilePath(fits), directory + fits);
  EXPECT_EQ(ProgramFilePath(fits + "x"), directory + "?");
}

}  // namespace
