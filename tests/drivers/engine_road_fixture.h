// Archive windows in a frame (tests/windows) with a program directory "C:\KX 52" whose engine
// libraries record their calls and whose launcher records what it was given, then acts as told:
// KX_LAUNCHER_MODE "" reports KX_LAUNCHER_STATUS and removes cmndargs; "hold" waits for the
// release file first; "dead" leaves cmndargs behind, old, and reports nothing.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "kx52/core/records.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/drivers/temp_directory.h"
#include "tests/windows/archive_frame_fixture.h"

namespace fixtures {

struct EngineCall {
  std::string entry;
  unsigned owner;
  std::string caller;
  std::string command;
  std::string directory;  // the engine's current directory (host path)
};

class EngineRoad : public ArchiveFrame {
 protected:
  void SetUp() override {
    ArchiveFrame::SetUp();
    program = root / "c" / "KX 52";
    std::filesystem::create_directories(program);
    for (const char* dll : {"KXDLL1.DLL", "KXDLL2.DLL"})
      std::filesystem::copy_file(KX_RECORDING_ENGINE, program / dll);
    WriteFile(program / "kxkbdtrp.exe", kLauncherScript);
    ASSERT_EQ(chmod((program / "kxkbdtrp.exe").c_str(), 0755), 0);
    SetField(Paths.programDirectory, "C:\\KX 52");
    SetField(Paths.keyboardProgram, "C:\\KX 52\\kxkbdtrp.exe");
    ASSERT_TRUE(PrepareTempDirectory("C:\\KX 52"));
    temp = program / "KX5TEMP";
    Switches = SwitchSettings{};
    Switches.overwriteExistingFiles = true;
    setenv("KX_ENGINE_RECORD", (root / "engine.rec").c_str(), 1);
    setenv("KX_LAUNCHER_RECORD", (root / "launcher").c_str(), 1);
    for (const char* name : {"KX_ENGINE_RESULT", "KX_LAUNCHER_MODE", "KX_LAUNCHER_STATUS"}) unsetenv(name);
  }
  void TearDown() override {
    unsetenv("KX_TERMINAL");
    Switches = SwitchSettings{};
    ArchiveFrame::TearDown();
  }

  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::vector<EngineCall> EngineCalls() const {
    std::vector<EngineCall> calls;
    std::string text = Read(root / "engine.rec");
    for (size_t at = 0, end; (end = text.find('\x1e', at)) != std::string::npos; at = end + 1) {
      std::string record = text.substr(at, end - at);
      std::vector<std::string> f;
      for (size_t p = 0, q; ; p = q + 1) {
        q = record.find('\x1f', p);
        f.push_back(record.substr(p, q == std::string::npos ? std::string::npos : q - p));
        if (q == std::string::npos) break;
      }
      calls.push_back({f[0], static_cast<unsigned>(std::stoul(f[1])), f[2], f[3], f[4]});
    }
    return calls;
  }

  // The build's own programs in place of the recording ones: the engine libraries, the launcher,
  // the stand-ins. A failed shown run opens no terminal window here: nobody would press its key.
  void InstallRealPrograms(std::initializer_list<const char*> files) {
    for (const char* file : files) {
      std::filesystem::remove(program / file);
      std::filesystem::copy_file(std::string(KX_BIN_DIR) + "/" + file, program / file);
    }
    setenv("KX_TERMINAL", "/nonexistent/terminal", 1);
  }

  // What the last launcher run recorded: "args" (one a line), "show", "pwd", "cmndargs", "mode", "dirmode".
  std::string Launcher(const std::string& what) const { return Read(root / ("launcher." + what)); }
  bool LauncherRan() const { return std::filesystem::exists(root / "launcher.args"); }

  static constexpr const char* kLauncherScript = R"(#!/bin/sh
rec="$KX_LAUNCHER_RECORD"
dir="$1"
printf '%s' "$KX_SHOWSTATE" > "$rec.show"
pwd > "$rec.pwd"
stat -c %a "$dir/cmndargs" > "$rec.mode"
stat -c %a "$dir" > "$rec.dirmode"
cp "$dir/cmndargs" "$rec.cmndargs"
case "$KX_LAUNCHER_MODE" in
  dead) touch -d '1 hour ago' "$dir/cmndargs"; printf '%s\n' "$@" > "$rec.args"; exit 9;;
  hold) while [ ! -e "$rec.release" ]; do sleep 0.05; done;;
esac
printf '%s' "${KX_LAUNCHER_STATUS:-0}" > "$dir/kx5status"
printf '%s\n' "$@" > "$rec.args"
rm -f "$dir/cmndargs"
)";

  std::filesystem::path program, temp;
};

}  // namespace fixtures
