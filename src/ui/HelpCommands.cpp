#include "ui/HelpCommands.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QString>
#include <QUrl>

namespace skelvane {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("HelpCommands", text); }

// The manual as installed beside the program, or the README of the source tree that a build
// tree lies in; empty when there is neither.
QString FindManual() {
  const QDir bin(QCoreApplication::applicationDirPath());
  for (const char* candidate : {"../share/doc/skelvane/README.md", "../README.md"}) {
    QFileInfo file(bin.filePath(QString::fromLatin1(candidate)));
    if (file.isFile()) return file.canonicalFilePath();
  }
  return {};
}

}  // namespace

void ShowManual(QWidget* parent) {
  const QString manual = FindManual();
  if (!manual.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(manual))) return;
  QMessageBox::information(parent, Tr("Skelvane Manual"),
                           Tr("The manual is not installed beside the program.\n\n"
                              "Run \"man skelvane\" in a terminal, or read README.md in the "
                              "program's source."));
}

void ShowAbout(QWidget* parent, const QString& home) {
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
