// File/Settings: the settings a user changes most (the script's folder and extension, the grid,
// the placement, long names, the catalogue of libraries), written to the settings file with
// every other line kept as it was. The Placement view follows the grid and the placement as
// they are typed.
#pragma once

#include <QDialog>
#include <QString>
#include <map>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace skelvane {

class PlacementView;

class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  // The settings of the file at ini_file (the defaults apply to those it lacks); preview, when
  // given, is laid out anew whenever the grid or the placement changes.
  SettingsDialog(const std::string& ini_file, PlacementView* preview, QWidget* parent = nullptr);

  // Writes the values that differ from the file's into it. Returns false, with the system's
  // reason shown in the dialog, when it cannot be written.
  bool Save();

  // The field of a key for the tests: the editor of a text, or nullptr for Placement and
  // LongNames.
  QLineEdit* Field(const QString& key) const;
  QComboBox* PlacementBox() const { return placement_; }
  QCheckBox* LongNamesBox() const { return long_names_; }

 private:
  void accept() override;
  void GridChanged();
  // The value of the key as the dialog now holds it, as the file would.
  std::string Value(const std::string& key) const;

  std::string ini_file_;
  PlacementView* preview_;
  std::map<std::string, std::string> loaded_;  // key -> value as read
  std::map<std::string, QLineEdit*> fields_;
  QComboBox* placement_;
  QCheckBox* long_names_;
  QLabel* problem_;
};

}  // namespace skelvane
