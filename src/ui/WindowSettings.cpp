/*
 * Reads and writes the windows' remembered values through a QSettings object made anew for each
 * access, so nothing is cached here between calls. Changes to the recent reports take the stored
 * list from RecentReports, edit it and write it back whole. Window geometry has one key per window
 * name.
 */
#include "ui/WindowSettings.h"

#include <QByteArray>
#include <QSettings>
#include <QString>

namespace skelvane {

namespace {

// Named outright, so that the place does not depend on what the application calls itself.
QSettings Settings() { return QSettings(QStringLiteral("skelvane"), QStringLiteral("skelvane")); }

constexpr const char kRecentKey[] = "RecentReports";
constexpr const char kOpenFolderKey[] = "OpenDialog/Folder";

QString GeometryKey(const QString& window) { return window + QStringLiteral("/Geometry"); }

}  // namespace

QStringList RecentReports() {
  QStringList files = Settings().value(kRecentKey).toStringList();
  // A null QString equals an empty one, so this drops blank entries before they can count towards
  // the limit.
  files.removeAll(QString());
  if (files.size() > kRecentReportCount) files.resize(kRecentReportCount);
  return files;
}

void AddRecentReport(const QString& file) {
  QStringList files = RecentReports();
  // Removing first moves a known file instead of doubling it: adding C to A, B, C gives C, A, B.
  files.removeAll(file);
  files.prepend(file);
  if (files.size() > kRecentReportCount) files.resize(kRecentReportCount);
  Settings().setValue(kRecentKey, files);
}

void RemoveRecentReport(const QString& file) {
  QStringList files = RecentReports();
  files.removeAll(file);
  Settings().setValue(kRecentKey, files);
}

QByteArray WindowGeometry(const QString& window) {
  return Settings().value(GeometryKey(window)).toByteArray();
}

void SaveWindowGeometry(const QString& window, const QByteArray& geometry) {
  Settings().setValue(GeometryKey(window), geometry);
}

QString LastOpenFolder() { return Settings().value(kOpenFolderKey).toString(); }

void SaveLastOpenFolder(const QString& folder) { Settings().setValue(kOpenFolderKey, folder); }

}  // namespace skelvane
