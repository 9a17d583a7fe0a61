// The Help menu's two windows: the manual and the About box.
#pragma once

class QString;
class QWidget;

namespace skelvane {

// Opens the manual installed beside the program (or the README of the source tree that a build
// lies in) with the desktop's viewer; where there is none, or it cannot be opened, a message
// over parent says where to look instead.
void ShowManual(QWidget* parent);

// The About box over parent: the version, the licence, and home, the folder of the settings
// file and the databases.
void ShowAbout(QWidget* parent, const QString& home);

}  // namespace skelvane
