#pragma once
// The picture catalogue of the page "Scelta tagli": twelve drawings of the
// cut kinds in three rows of four, over a strip with the hint, and the frame
// that follows the cell under the pointer. Which cell lies where is decided
// by catalogueCellAt() and catalogueFrame(); the widget only draws and reports.

#include <QWidget>

#include <optional>

namespace sparvel::tube {

class CataloguePicture : public QWidget {
    Q_OBJECT
public:
    explicit CataloguePicture(QWidget* parent = nullptr);

    // CurrentCut: the cell under the pointer, none off the rows.
    std::optional<int> currentCut() const { return CurrentCut; }
    QSize sizeHint() const override { return {600, 400}; }

signals:
    // The pointer moved onto another cell or off the rows.
    void currentCutChanged(std::optional<int> cell);
    // A button was pressed on the frame of `cell`.
    void cellPicked(int cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setCurrentCut(std::optional<int> cell);

    std::optional<int> CurrentCut;
};

} // namespace sparvel::tube
