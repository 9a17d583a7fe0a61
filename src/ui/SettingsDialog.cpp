/*
 * Edits nine keys of one section of a settings file. The constructor reads their texts into
 * loaded_, which stays the yardstick: the controls are filled from it, Value turns a control back
 * into the text for the file, and Save writes only the keys whose text now differs. Edits to the
 * grid fields or the placement box go through GridChanged to the preview at once, before anything
 * is saved. OK closes the dialog only when Save succeeds.
 */
#include "ui/SettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "conversion/ConversionState.h"
#include "settings/SettingsEdit.h"
#include "settings/SettingsFile.h"
#include "support/ShortText.h"
#include "ui/PlacementView.h"
#include "ui/TextBridge.h"

namespace skelvane {

namespace {

constexpr std::string_view kSettings = "Settings";

// The keys with a field of text, in the order shown, and what each is for.
struct TextKey {
  // Serves as the key in the file, in loaded_ and in fields_, and as the object name of the
  // editor.
  const char* key;
  const char* label;
};
const TextKey kTextKeys[] = {
    {"DestPath", QT_TRANSLATE_NOOP("SettingsDialog", "Script &folder (empty: the current one):")},
    {"OutputExt", QT_TRANSLATE_NOOP("SettingsDialog", "Script &extension:")},
    {"Rotation", QT_TRANSLATE_NOOP("SettingsDialog", "&Rotation of each part:")},
    {"PosIncX", QT_TRANSLATE_NOOP("SettingsDialog", "Step &across a row (PosIncX):")},
    {"PosIncY", QT_TRANSLATE_NOOP("SettingsDialog", "Step &between rows (PosIncY):")},
    {"PosMaxX", QT_TRANSLATE_NOOP("SettingsDialog", "&Largest x of a row (PosMaxX):")},
    {"Libraries", QT_TRANSLATE_NOOP("SettingsDialog", "Catalogue of &libraries:")},
};

}  // namespace

SettingsDialog::SettingsDialog(const std::string& ini_file, PlacementView* preview, QWidget* parent)
    : QDialog(parent), ini_file_(ini_file), preview_(preview) {
  setObjectName("SettingsDialog");
  setWindowTitle(tr("Settings"));
  SettingsFile settings;
  // A failed read does not stop the dialog from opening: the result and the reason are dropped
  // here.
  std::string reason;
  (void)LoadSettings(ini_file_, &settings, &reason);
  // Has to name the keys of kTextKeys and the two with controls of their own. Save walks loaded_,
  // so a key added here without a control would make Value throw from fields_.at.
  for (const char* key : {"DestPath", "OutputExt", "Rotation", "PosIncX", "PosIncY", "PosMaxX",
                          "Libraries", "Placement", "LongNames"}) {
    loaded_[key] = ReadSetting(settings, kSettings, key).str();
  }
  auto* form = new QFormLayout;
  for (const TextKey& text_key : kTextKeys) {
    auto* edit = new QLineEdit(ToQString(loaded_[text_key.key]), this);
    edit->setObjectName(text_key.key);
    fields_[text_key.key] = edit;
    form->addRow(tr(text_key.label), edit);
  }
  placement_ = new QComboBox(this);
  placement_->setObjectName("Placement");
  placement_->addItems({tr("Grid: by library and reference"), tr("Connected: beside their nets")});
  // The comparison gives index 0 or 1, so the order of the two items above also binds Value and
  // GridChanged.
  placement_->setCurrentIndex(ParsePlacement(loaded_["Placement"]) == PlacementKind::kConnected);
  // The seven text rows stand at 0 to 6. Inserting at 6 puts this row after PosMaxX and pushes
  // Libraries down; the next insert, at 7, leaves Libraries last at 8.
  form->insertRow(6, tr("&Placement:"), placement_);
  long_names_ = new QCheckBox(tr("Keep long &names whole"), this);
  long_names_->setObjectName("LongNames");
  long_names_->setChecked(ParseLongNames(loaded_["LongNames"]));
  form->insertRow(7, QString(), long_names_);
  problem_ = new QLabel(this);
  problem_->setWordWrap(true);
  problem_->hide();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Settings in %1").arg(QStringFromFileName(ini_file_)), this));
  layout->addLayout(form);
  layout->addWidget(problem_);
  layout->addWidget(buttons);
  // Connected only once the controls are filled, so that opening the dialog does not lay out the
  // preview.
  for (const char* key : {"PosIncX", "PosIncY", "PosMaxX"}) {
    connect(fields_[key], &QLineEdit::textChanged, this, &SettingsDialog::GridChanged);
  }
  connect(placement_, &QComboBox::currentIndexChanged, this, &SettingsDialog::GridChanged);
}

QLineEdit* SettingsDialog::Field(const QString& key) const {
  auto field = fields_.find(key.toStdString());
  return field == fields_.end() ? nullptr : field->second;
}

std::string SettingsDialog::Value(const std::string& key) const {
  if (key == "Placement") {
    bool connected = placement_->currentIndex() == 1;
    // A loaded text that already means the choice shown is returned as it was spelled, so Save
    // sees no change. Only a real switch yields one of the two fixed words.
    if ((ParsePlacement(loaded_.at(key)) == PlacementKind::kConnected) == connected) {
      return loaded_.at(key);
    }
    return connected ? "Connected" : "Grid";
  }
  if (key == "LongNames") {
    // The same rule: if the loaded text parses as false, a clear box returns that text and a
    // ticked one gives "1".
    if (ParseLongNames(loaded_.at(key)) == long_names_->isChecked()) return loaded_.at(key);
    return long_names_->isChecked() ? "1" : "0";
  }
  return FromQString(fields_.at(key)->text());
}

void SettingsDialog::GridChanged() {
  if (preview_ == nullptr) return;
  preview_->LayOut(
      RealSettingToInt(Value("PosIncX")), RealSettingToInt(Value("PosIncY")),
      RealSettingToInt(Value("PosMaxX")),
      placement_->currentIndex() == 1 ? PlacementKind::kConnected : PlacementKind::kGrid);
}

bool SettingsDialog::Save() {
  SettingValues changed;
  for (const auto& [key, value] : loaded_) {
    // Compares texts, not numbers: 100 retyped as 100.0 counts as a change and is written.
    std::string now = Value(key);
    if (now != value) changed.emplace_back(key, now);
  }
  // With nothing changed the file is not touched, so OK then succeeds even on a file that cannot
  // be written.
  if (changed.empty()) return true;
  std::string reason;
  if (WriteSettings(ini_file_, kSettings, changed, &reason)) return true;
  // Both texts go in with one arg call; chained calls would also replace a "%2" that happened to
  // stand in the file name.
  problem_->setText(tr("%1 could not be written: %2")
                        .arg(QStringFromFileName(ini_file_), QString::fromLocal8Bit(reason)));
  problem_->show();
  return false;
}

void SettingsDialog::accept() {
  if (Save()) QDialog::accept();
}

}  // namespace skelvane
