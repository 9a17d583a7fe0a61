// The Placement view: the board as the last run (or File/Check) placed it, the parts as boxes in
// the colours of their libraries with their references and values, the airwires of the nets as
// thin lines. The wheel and + and - zoom, the scroll bars, the arrow keys and dragging pan, 0 or
// Home fits the board; resting on a part tells its reference, value, package, library and nets;
// clicking a part, or a net in the Warnings dock, highlights it.
#pragma once

#include <QGraphicsView>
#include <QString>
#include <QStringList>
#include <QVector>
#include <vector>

#include "conversion/Board.h"

class QGraphicsScene;

namespace skelvane {

struct ConversionState;
class BoardItem;

// What the view draws, copied from a run, so that it outlives the run's state.
struct BoardPicture {
  struct Part {
    QString reference, value, package, library;
    std::int32_t library_index = 0;
  };
  std::vector<Part> parts;  // in the order of PartsDb
  QStringList libraries;
  QStringList net_names;
  PlacedBoard board;  // the nets and where each part is
};

class PlacementView : public QGraphicsView {
  Q_OBJECT

 public:
  explicit PlacementView(QWidget* parent = nullptr);
  ~PlacementView() override;

  // Shows the board of the run of state; an empty view when it placed none.
  void ShowBoard(const ConversionState& state);
  // Lays the board shown out again with other settings, as a run with them would.
  void LayOut(std::int32_t pos_inc_x, std::int32_t pos_inc_y, std::int32_t pos_max_x,
              PlacementKind placement);
  // Shows again the board as ShowBoard gave it, after LayOut.
  void Restore();
  void FitBoard();
  void Zoom(double factor);

  // Highlights the part with this reference (the first of that name), or the net of this name,
  // with every airwire it has; false when the board has none of that name.
  bool HighlightPart(const QString& reference);
  bool HighlightNet(const QString& name);

  const BoardPicture& Picture() const { return picture_; }
  // The part whose box holds the scene point, or -1.
  int PartAt(const QPointF& scene_point) const;
  // The text shown when the pointer rests on part.
  QString PartText(int part) const;
  // The highlighted part and net, or -1.
  int HighlightedPart() const;
  int HighlightedNet() const;
  // The box of part in the scene.
  QRectF PartBox(int part) const;

  QSize sizeHint() const override { return QSize(720, 540); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Rebuild();

  QGraphicsScene* scene_;
  BoardItem* item_ = nullptr;
  BoardPicture picture_;
  PlacedBoard shown_;   // the board as ShowBoard gave it
  bool fitted_ = true;  // the board is fitted, and fitted again when the view's size changes
};

}  // namespace skelvane
