// The window executable, which the program starts in its own place when no --batch is given:
// the same command line, read again after Qt has taken out its own options.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include <QApplication>
#include <QIcon>

#include "CommandLine.h"
#include "Startup.h"
#include "support/FileSystem.h"
#include "ui/Debugfrm.h"
#include "ui/HelpCommands.h"
#include "ui/Mainform.h"
#include "ui/TextBridge.h"

#ifndef SKELVANE_VERSION
#define SKELVANE_VERSION "0.0.0"
#endif

namespace {

int Run(int argc, char** argv) {
  // Read before Qt takes its own options out of argv: the parser knows them too.
  std::vector<std::string> arguments = skelvane::ProgramArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  QApplication app(argc, argv);
  QApplication::setApplicationName("skelvane");
  QApplication::setApplicationVersion(SKELVANE_VERSION);
  QApplication::setDesktopFileName("skelvane");
  QApplication::setWindowIcon(QIcon::fromTheme("skelvane"));
  skelvane::CommandLine line;
  std::string problem;
  if (!skelvane::ParseCommandLine(static_cast<int>(arguments.size()), pointers.data(), &line,
                                  &problem)) {
    std::fprintf(stderr, "skelvane: %s\nTry 'skelvane --help' for more information.\n",
                 problem.c_str());
    return 2;
  }
  // The home and the installed files are found from the program that started this one.
  const std::string variable = skelvane::EnvironmentText(skelvane::kLauncherVariable);
  const std::string launcher = !variable.empty() ? variable : skelvane::ExecutablePath();
  skelvane::Startup startup = skelvane::PrepareStartup(line.home, launcher);
  if (!startup.refusal.empty()) {
    std::fprintf(stderr, "skelvane: %s\n", startup.refusal.c_str());
    return 2;
  }
  skelvane::SetManualFile(skelvane::QStringFromFileName(skelvane::InstalledManual(launcher)));
  skelvane::TMainFrm main_frm(line.files, startup.home);
  skelvane::TDebugForm debug_form(&main_frm);
  main_frm.AttachDebugForm(&debug_form);
  main_frm.ShowNote(skelvane::ToQString(startup.note));
  main_frm.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "skelvane: %s\n", error.what());
  } catch (...) {
    std::fputs("skelvane: unexpected failure\n", stderr);
  }
  return 1;
}
