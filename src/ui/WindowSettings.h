// What the windows remember between starts, per user: their size and place, the folder of the
// last Open and the recent reports. It lives in Qt's own settings for "skelvane", apart from the
// conversion's settings file, which the windows never write.
#pragma once

#include <QStringList>

class QByteArray;
class QString;

namespace skelvane {

// File/Recent reports holds this many reports, the newest first.
inline constexpr int kRecentReportCount = 8;

QStringList RecentReports();
// Puts file at the front of the recent reports (once), dropping the oldest beyond the count.
void AddRecentReport(const QString& file);
void RemoveRecentReport(const QString& file);

// A window's geometry as QWidget::saveGeometry gives it, under the window's name; empty when
// none was saved yet.
QByteArray WindowGeometry(const QString& window);
void SaveWindowGeometry(const QString& window, const QByteArray& geometry);

// The folder of the report last chosen with File/Open; empty when none was.
QString LastOpenFolder();
void SaveLastOpenFolder(const QString& folder);

}  // namespace skelvane
