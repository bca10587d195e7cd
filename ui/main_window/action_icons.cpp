/*
 * Builds command icons by name through a chain: a static cache, then the panel's output-button
 * pictures, then the style's standard icons for OpenNC and Save. After those come a table of
 * drawing lambdas, then a text badge for four-character names starting with "Aux", and a second
 * table adds an On-state picture for EnableMachine. Each drawing paints with antialiasing into a
 * transparent 32 by 32 pixmap. Every result, null icons included, is cached for the rest of the
 * process.
 */
#include "ui/main_window/action_icons.h"

#include "ui/panel/control_buttons_panel.h"
#include "ui/panel/panel_pictures.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace sparvel {
namespace {

// Side of every pixmap; all drawing coordinates below assume this 32-pixel square.
constexpr int kSize = 32;

using Drawing = std::function<void(QPainter&)>;

QPixmap picture(const Drawing& draw) {
    QPixmap pixmap(kSize, kSize);
    // The transparent fill lets uncovered areas show the bar behind the icon.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pixmap;
}

QIcon paint(const Drawing& draw) {
    return QIcon(picture(draw));
}

QPen pen(const QColor& c, qreal w = 2.5) {
    // Round caps and joins on every outline; the width defaults to 2.5 pixels.
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A round badge with a short text, for commands with no natural symbol.
Drawing badge(const QString& text, const QColor& colour) {
    return [text, colour](QPainter& p) {
        p.setPen(pen(colour.darker(150), 1.5));
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(2, 4, 28, 24), 6, 6);
        QFont f = p.font();
        f.setBold(true);
        // Texts longer than two characters, such as "WCS" or "Aux7", get 10-pixel type to fit the
        // 28-pixel-wide plate; shorter ones get 14.
        f.setPixelSize(text.size() > 2 ? 10 : 14);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(2, 4, 28, 24), Qt::AlignCenter, text);
    };
}

Drawing triangle(const QColor& colour) {
    return [colour](QPainter& p) {
        QPainterPath path;
        // A right-pointing triangle with its tip at (27, 16), the vertical centre.
        path.moveTo(8, 5);
        path.lineTo(27, 16);
        path.lineTo(8, 27);
        path.closeSubpath();
        p.setPen(pen(colour.darker(160), 1.5));
        p.setBrush(colour);
        p.drawPath(path);
    };
}

Drawing pauseBars() {
    return [](QPainter& p) {
        p.setPen(pen(QColor(150, 100, 0), 1.5));
        p.setBrush(QColor(250, 180, 30));
        // Two 7-pixel bars with a 4-pixel gap between x 14 and 18.
        p.drawRoundedRect(QRectF(7, 6, 7, 20), 2, 2);
        p.drawRoundedRect(QRectF(18, 6, 7, 20), 2, 2);
    };
}

Drawing stopSquare() {
    return [](QPainter& p) {
        p.setPen(pen(QColor(120, 10, 10), 1.5));
        p.setBrush(QColor(220, 40, 40));
        p.drawRoundedRect(QRectF(6, 6, 20, 20), 3, 3);
    };
}

Drawing spindle(bool clockwise) {
    return [clockwise](QPainter& p) {
        p.setPen(pen(QColor(30, 90, 180), 3));
        const QRectF r(6, 6, 20, 20);
        // Qt arc angles are in sixteenths of a degree: the arc starts at 30 degrees and spans 280,
        // leaving an 80-degree gap.
        p.drawArc(r, 30 * 16, 280 * 16);
        // Arrow head at the arc's end, pointing the way it turns.
        QPainterPath head;
        // The head sits at the upper right for clockwise turning and mirrored at the upper left
        // otherwise.
        if (clockwise) {
            head.moveTo(26, 8);
            head.lineTo(27, 16);
            head.lineTo(19, 13);
        } else {
            head.moveTo(6, 8);
            head.lineTo(5, 16);
            head.lineTo(13, 13);
        }
        head.closeSubpath();
        p.setBrush(QColor(30, 90, 180));
        p.drawPath(head);
    };
}

Drawing drop(const QColor& colour, bool many) {
    return [colour, many](QPainter& p) {
        auto one = [&](qreal x, qreal y, qreal s) {
            QPainterPath path;
            path.moveTo(x, y);
            // Each drop runs from its tip at (x, y) down to a rounded bottom at y + 2.2s and back,
            // mirrored about x: the single drop, s = 10 from (16, 3), ends at y 25.
            path.cubicTo(x + s, y + s * 1.3, x + s * 0.9, y + s * 2.2, x, y + s * 2.2);
            path.cubicTo(x - s * 0.9, y + s * 2.2, x - s, y + s * 1.3, x, y);
            p.setPen(pen(colour.darker(150), 1.2));
            p.setBrush(colour);
            p.drawPath(path);
        };
        if (many) {
            one(9, 5, 5);
            one(22, 9, 5);
            one(14, 17, 4);
        } else {
            one(16, 3, 10);
        }
    };
}

Drawing house() {
    return [](QPainter& p) {
        QPainterPath roof;
        roof.moveTo(3, 16);
        roof.lineTo(16, 4);
        roof.lineTo(29, 16);
        p.setPen(pen(QColor(120, 60, 20), 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(roof);
        p.setPen(pen(QColor(120, 60, 20), 1.5));
        p.setBrush(QColor(240, 200, 120));
        p.drawRect(QRectF(8, 15, 16, 13));
        p.setBrush(QColor(120, 60, 20));
        p.drawRect(QRectF(14, 20, 5, 8));
    };
}

Drawing gear() {
    return [](QPainter& p) {
        p.translate(16, 16);
        p.setPen(pen(QColor(70, 70, 80), 1.2));
        p.setBrush(QColor(150, 150, 165));
        for (int i = 0; i < 8; ++i) {
            // With the origin at the centre, eight teeth from y -15 to -7 are drawn, each turned
            // 45 degrees from the last. The disc of radius 10 drawn after them covers their inner
            // ends, so each tooth shows 5 pixels.
            p.drawRect(QRectF(-3, -15, 6, 8));
            p.rotate(45);
        }
        p.drawEllipse(QPointF(0, 0), 10, 10);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(0, 0), 4, 4);
    };
}

Drawing page(const QColor& mark, const QString& text) {
    return [mark, text](QPainter& p) {
        QPainterPath path;
        // The top edge stops at x 20 and slants to (26, 9), giving a folded corner.
        path.moveTo(7, 3);
        path.lineTo(20, 3);
        path.lineTo(26, 9);
        path.lineTo(26, 29);
        path.lineTo(7, 29);
        path.closeSubpath();
        p.setPen(pen(QColor(90, 90, 90), 1.2));
        p.setBrush(Qt::white);
        p.drawPath(path);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(10);
        p.setFont(f);
        p.setPen(mark);
        p.drawText(QRectF(7, 10, 19, 16), Qt::AlignCenter, text);
    };
}

// Safe mode: a grey switch symbol. Machine mode: the symbol lit white on a
// red disc, told apart at a glance and without colour alike.
Drawing power(bool on) {
    return [on](QPainter& p) {
        // The disc is painted before the symbol, so the white stroke lies on top of it.
        if (on) {
            p.setPen(pen(QColor(120, 10, 10), 1.5));
            p.setBrush(QColor(215, 35, 35));
            p.drawEllipse(QRectF(1, 1, 30, 30));
        }
        p.setPen(pen(on ? QColor(Qt::white) : QColor(110, 110, 110), 3));
        p.setBrush(Qt::NoBrush);
        // Starting at 120 degrees and spanning 300, the arc leaves a 60-degree gap at the top,
        // centred on 90 degrees, where the vertical stroke stands.
        p.drawArc(QRectF(7, 8, 18, 18), 120 * 16, 300 * 16);
        p.drawLine(QPointF(16, 5), QPointF(16, 16));
    };
}

Drawing scissors() {
    return [](QPainter& p) {
        p.setPen(pen(QColor(60, 60, 60), 2));
        p.drawLine(QPointF(8, 4), QPointF(21, 22));
        p.drawLine(QPointF(24, 4), QPointF(11, 22));
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(QColor(190, 40, 40), 2.2));
        p.drawEllipse(QPointF(9, 25), 4, 4);
        p.drawEllipse(QPointF(23, 25), 4, 4);
    };
}

Drawing twoPages() {
    return [](QPainter& p) {
        p.setPen(pen(QColor(90, 90, 90), 1.2));
        p.setBrush(QColor(230, 230, 230));
        p.drawRect(QRectF(5, 4, 15, 19));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(12, 9, 15, 19));
    };
}

Drawing clipboard() {
    return [](QPainter& p) {
        p.setPen(pen(QColor(110, 70, 30), 1.2));
        p.setBrush(QColor(200, 150, 90));
        p.drawRoundedRect(QRectF(6, 5, 20, 24), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 10, 14, 16));
        p.setBrush(QColor(120, 120, 120));
        p.drawRoundedRect(QRectF(12, 3, 8, 5), 1, 1);
    };
}

Drawing undoArrow() {
    return [](QPainter& p) {
        p.setPen(pen(QColor(40, 90, 170), 3));
        QPainterPath path;
        path.moveTo(9, 13);
        path.cubicTo(18, 6, 30, 12, 24, 25);
        p.drawPath(path);
        QPainterPath head;
        head.moveTo(4, 13);
        head.lineTo(12, 7);
        head.lineTo(12, 19);
        head.closeSubpath();
        p.setBrush(QColor(40, 90, 170));
        p.drawPath(head);
    };
}

const std::map<std::string, Drawing, std::less<>>& drawings() {
    // Built on the first call; std::less<> lets find take a string_view without making a
    // std::string.
    static const std::map<std::string, Drawing, std::less<>> table = {
        {"Compile", badge("G", QColor(40, 120, 200))},
        {"Cut", scissors()},
        {"Copytext", twoPages()},
        {"Paste", clipboard()},
        {"Undo", undoArrow()},
        {"Simulate", triangle(QColor(90, 170, 230))},
        {"RunP", triangle(QColor(40, 170, 60))},
        {"PauseP", pauseBars()},
        {"StopP", stopSquare()},
        {"SPCW", spindle(true)},
        {"SPCCW", spindle(false)},
        {"Flood", drop(QColor(40, 120, 230), false)},
        {"Mist", drop(QColor(120, 180, 240), true)},
        {"HomeBt", house()},
        {"Configure", gear()},
        {"CoordSystem", badge("WCS", QColor(100, 100, 160))},
        {"ToolLib", badge("T", QColor(150, 110, 40))},
        {"SetVar", badge("#", QColor(120, 80, 160))},
        {"OpScanner3D", badge("3D", QColor(0, 140, 140))},
        {"THCbt", badge("THC", QColor(200, 90, 20))},
        {"SaveSD", badge("SD", QColor(60, 60, 60))},
        {"NewFile", page(QColor(40, 120, 200), "NC")},
        {"EnableMachine", power(false)},
        {"MyFind", badge("?", QColor(90, 90, 90))},
        {"MyReplace", badge("ab", QColor(90, 90, 90))},
        {"ToolButton14", badge("F", QColor(40, 130, 90))},
        {"ViewButton", badge("V", QColor(70, 70, 140))},
        {"ToolButton35", badge("D", QColor(120, 120, 120))},
        {"MacroA", badge("A", QColor(110, 60, 150))},
        {"MacroB", badge("B", QColor(110, 60, 150))},
        {"MacroC", badge("C", QColor(110, 60, 150))},
        {"MacroD", badge("D", QColor(110, 60, 150))},
        {"RefreshSD", badge("R", QColor(60, 120, 60))},
        {"NewFolderSD", badge("+", QColor(180, 140, 40))},
        {"DeleteSD", badge("X", QColor(190, 50, 50))},
        {"StartSD", triangle(QColor(40, 170, 60))},
    };
    return table;
}

// The checked ("on") pictures of latching commands that look different when on.
const std::map<std::string, Drawing, std::less<>>& onDrawings() {
    static const std::map<std::string, Drawing, std::less<>> table = {
        {"EnableMachine", power(true)},
    };
    return table;
}

// The output buttons' pictures are the panel's: off as the output off, on as
// the output on, each with its disabled picture, so that the tool bar shows
// before the first output change what the panel shows after the last.
std::optional<QIcon> outputButtonPictures(std::string_view name) {
    // Looks for the output button whose action name equals name; the first match builds its icon,
    // and no match gives nullopt.
    for (std::size_t i = 0; i < kOutputButtonCount; ++i) {
        const auto button = static_cast<OutputButton>(i);
        if (name != ControlButtonsPanel::actionName(button))
            continue;
        QIcon icon;
        // Four pixmaps in all: off and on, each in the normal look and in the disabled look that
        // the panel's own icon renders for that mode.
        for (const bool lit : {false, true}) {
            const QIcon picture = outputButtonIcon(button, lit);
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
                icon.addPixmap(picture.pixmap(QSize(kSize, kSize), mode), mode,
                               lit ? QIcon::On : QIcon::Off);
        }
        return icon;
    }
    return std::nullopt;
}

} // namespace

QIcon actionIcon(std::string_view name) {
    static std::map<std::string, QIcon, std::less<>> cache;
    // The cache lasts for the process, so each name is built once and later calls return the
    // stored icon.
    if (const auto it = cache.find(name); it != cache.end())
        return it->second;
    QIcon icon;
    // Output-button pictures take precedence over every other source.
    if (std::optional<QIcon> output = outputButtonPictures(name)) {
        cache.emplace(std::string(name), *output);
        return *output;
    }
    QStyle* style = QApplication::style();
    if (name == "OpenNC")
        icon = style->standardIcon(QStyle::SP_DialogOpenButton);
    else if (name == "Save")
        icon = style->standardIcon(QStyle::SP_DialogSaveButton);
    // The drawing tables are consulted only when no standard icon was found, so the On picture
    // below is added only to drawn or null icons.
    if (icon.isNull()) {
        const auto& table = drawings();
        // A name found in the drawings is painted; otherwise a name of exactly four characters
        // starting with "Aux", e.g. "Aux7", gets a badge showing the whole name.
        if (const auto it = table.find(name); it != table.end())
            icon = paint(it->second);
        else if (name.size() == 4 && name.substr(0, 3) == "Aux")
            icon = paint(badge(QString::fromLatin1(name.data(), 4), QColor(90, 110, 130)));
        // The On picture goes to the Normal mode only, so an EnableMachine icon drawn from the
        // tables shows the red disc when checked and the grey symbol otherwise.
        if (const auto it = onDrawings().find(name); it != onDrawings().end())
            icon.addPixmap(picture(it->second), QIcon::Normal, QIcon::On);
    }
    // Null icons are cached too, so an unknown name is looked up only once.
    cache.emplace(std::string(name), icon);
    return icon;
}

} // namespace sparvel
