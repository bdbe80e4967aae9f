// The road with the real engines: the internal engine libraries, the real launcher with the PKZIP
// and PKUNZIP stand-ins, and the host arj. pkzip and arj first append the arguments they were
// started with (what a process list shows) to root/argv, then do their work.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "kx52/drivers/password_dialog.h"
#include "tests/drivers/engine_road_fixture.h"

namespace fixtures {

class RealEngines : public EngineRoad {
 protected:
  void SetUp() override {
    EngineRoad::SetUp();
    InstallRealPrograms({"kxkbdtrp.exe", "KXDLL1.DLL", "KXDLL2.DLL", "pkunzip", "libkxplatform.so", "libkxdraw.so"});
    std::filesystem::create_directories(root / "real");
    std::filesystem::copy_file(std::string(KX_BIN_DIR) + "/pkzip", root / "real" / "pkzip");
    WriteRecorder(program / "pkzip", (root / "real" / "pkzip").string());
    WriteRecorder(root / "bin" / "arj", "/usr/bin/arj");
    path = getenv("PATH");
    setenv("PATH", ((root / "bin").string() + ":" + path).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", path.c_str(), 1);
    ClearPasswordBuffer();
    EngineRoad::TearDown();
  }

  void WriteRecorder(const std::filesystem::path& at, const std::string& real) {
    WriteFile(at, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" >> '" + (root / "argv").string() + "'\nexec '" + real +
                      "' \"$@\"\n");
    ASSERT_EQ(chmod(at.c_str(), 0755), 0);
  }

  std::string path;  // PATH as it was
};

}  // namespace fixtures
