#pragma once
// One of the run panel's three status lights, showing an image number of the
// lights' image list: 0/1 green off/on, 2/3 orange off/on, 4/5 red off/on, 6 no
// board (grey).

#include <QWidget>

namespace sparvel {

class StatusLight final : public QWidget {
    Q_OBJECT

public:
    explicit StatusLight(QWidget* parent = nullptr);
    void setImage(int index);
    int image() const { return image_; }
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int image_ = 6;
};

} // namespace sparvel
