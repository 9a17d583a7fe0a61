/*
 * Holds one manual path for the whole program and turns it into a file the desktop can open,
 * unpacking a name that ends in .gz with zlib first. SetManualFile has to run before ShowManual,
 * which otherwise finds an empty path. An empty path, a failed unpacking and a refused opening all
 * end in the same message box.
 */
#include "ui/HelpCommands.h"

#include <zlib.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace skelvane {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("HelpCommands", text); }

QString& ManualFile() {
  static QString file;
  return file;
}

// The manual as a viewer can read it: the file itself, or a compressed one unpacked into a
// temporary folder that lives as long as the program. Empty when it cannot be read.
QString ReadableManual(const QString& file) {
  if (!file.endsWith(QLatin1String(".gz"))) return file;
  // Static, because the viewer may still read the copy after this function has returned; a local
  // folder would be deleted at that point.
  static QTemporaryDir folder;
  if (!folder.isValid()) return {};
  // Only the last suffix goes: README.md.gz is unpacked as README.md.
  const QString plain = folder.filePath(QFileInfo(file).completeBaseName());
  gzFile in = gzopen(QFile::encodeName(file).constData(), "rb");
  if (in == nullptr) return {};
  QFile out(plain);
  bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
  char buffer[16384];
  int got = 0;
  while (ok && (got = gzread(in, buffer, sizeof buffer)) > 0) ok = out.write(buffer, got) == got;
  // gzread gives 0 at the end of the data and a negative count on an error, so got tells the two
  // apart. The flush brings out write errors that QFile's buffer still hides.
  ok = ok && got == 0 && out.flush();
  gzclose(in);
  return ok ? plain : QString();
}

}  // namespace

void SetManualFile(const QString& file) { ManualFile() = file; }

void ShowManual(QWidget* parent) {
  const QString manual = ManualFile().isEmpty() ? QString() : ReadableManual(ManualFile());
  if (!manual.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(manual))) return;
  QMessageBox::information(parent, Tr("Skelvane Manual"),
                           Tr("The manual is not installed with the program.\n\n"
                              "Run \"man skelvane\" in a terminal, or read README.md in the "
                              "program's source."));
}

void ShowAbout(QWidget* parent, const QString& home) {
  // The text is shown as HTML, so a "&" or "<" in the folder's name has to be escaped.
  QMessageBox::about(
      parent, Tr("About Skelvane"),
      Tr("<p><b>Skelvane %1</b></p>"
         "<p>Turns the netlist report of a schematic into a command script for a board layout "
         "editor.</p>"
         "<p>Released under the MIT licence.</p>"
         "<p>Settings and learned databases: %2</p>")
          .arg(QCoreApplication::applicationVersion().toHtmlEscaped(),
               QDir::toNativeSeparators(home).toHtmlEscaped()));
}

}  // namespace skelvane
