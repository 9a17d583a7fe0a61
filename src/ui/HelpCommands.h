// The Help menu's two windows: the manual and the About box.
#pragma once

class QString;
class QWidget;

namespace skelvane {

// Sets the manual that ShowManual opens: the program's installed README.md, or README.md.gz;
// empty when the program has none.
void SetManualFile(const QString& file);

// Opens the manual with the desktop's viewer (a compressed one as a plain copy in a temporary
// folder); where there is none, or it cannot be opened, a message over parent says where to
// look instead.
void ShowManual(QWidget* parent);

// The About box over parent: the version, the licence, and home, the folder of the settings
// file and the databases.
void ShowAbout(QWidget* parent, const QString& home);

}  // namespace skelvane
