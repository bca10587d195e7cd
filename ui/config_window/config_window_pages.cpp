// The frame of the configuration window, its page tree and the pages of the
// program, machine and inputs/outputs settings.
#include "config_window.h"

#include "ui_base/kit/num_edit.h"
#include "page_layout.h"

#include "config/setting_fields.h"
#include "platform/qt/catalogue_translator.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace sparvel {

namespace {

// One row of the page tree: the caption's source text and the index of its parent row in kTree.
// buildTree looks the parent up among the items it has already made, so a parent's index must be
// lower than its child's, as it is for 0, 5 and 11 below.
struct TreeEntry {
    const char* item;
    int parent; // -1 for a root item
};

// Tree items in page order; a tree item shows the page of its own index.
const TreeEntry kTree[kConfigPageCount] = {{QT_TR_NOOP("Program"), -1},
                                           {QT_TR_NOOP("Options"), 0},
                                           {QT_TR_NOOP("Colors"), 0},
                                           {QT_TR_NOOP("Coordinate systems"), 0},
                                           {QT_TR_NOOP("Tool library"), 0},
                                           {QT_TR_NOOP("Machine"), -1},
                                           {QT_TR_NOOP("Axis"), 5},
                                           {QT_TR_NOOP("Macros"), 5},
                                           {QT_TR_NOOP("Tool change"), 5},
                                           {QT_TR_NOOP("Digitizer"), 5},
                                           {QT_TR_NOOP("JOG"), 5},
                                           {QT_TR_NOOP("Controller"), -1},
                                           {QT_TR_NOOP("Inputs/Outputs"), 11},
                                           {QT_TR_NOOP("Keypad"), 11}};

} // namespace

// Builds the window's frame: the page tree on the left, the stack of pages on the right, and a
// footer with the flash check box and the Save and Cancel buttons. Pages are added to PConfig in
// page order, so a stack index equals a page number. The tree's UserRole data relies on that
// match. TVconfig is created here but filled by buildTree, which needs it to exist already.
void ConfigWindow::buildFrame() {
    // The title is set through a setter registered with addText, not set once. Every caption in
    // this file follows that pattern.
    addText(QT_TR_NOOP("Configuration"), [this](const QString& t) { setWindowTitle(t); });
    TVconfig = new QTreeWidget;
    TVconfig->setObjectName(QStringLiteral("TVconfig"));
    TVconfig->setHeaderHidden(true);
    // No editing, no collapsing and no root decoration: the tree is a fixed menu that stays fully
    // expanded.
    TVconfig->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TVconfig->setItemsExpandable(false);
    TVconfig->setRootIsDecorated(false);
    // This is only a starting cap; fitPageTree replaces both width limits with the measured
    // caption width.
    TVconfig->setMaximumWidth(200);
    PConfig = new QStackedWidget;
    PConfig->setObjectName(QStringLiteral("PConfig"));
    // Each index from 0 to kConfigPageCount - 1 gets exactly one widget, so stack index and page
    // number stay aligned.
    for (int page = 0; page < kConfigPageCount; ++page) {
        PConfig->addWidget(buildProgramPages(page));
    }
    // Save is no default button: Enter belongs to the field that has it.
    ConfirmBt = button(QT_TR_NOOP("Save"), "ConfirmBt");
    ConfirmBt->setAutoDefault(false);
    cancelButton = button(QT_TR_NOOP("Cancel"), "btCancel");
    StoreOnFlash = new QCheckBox;
    StoreOnFlash->setObjectName(QStringLiteral("StoreOnFlash"));
    addText(QT_TR_NOOP("Save to Flash memory"),
            [this](const QString& t) { StoreOnFlash->setText(t); });
    connect(ConfirmBt, &QPushButton::clicked, this, &ConfigWindow::ConfirmBtClick);
    // Cancel goes straight to QDialog::reject. No handler here stores anything from edits_.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* body = new QHBoxLayout;
    body->addWidget(TVconfig);
    // Stretch factor 1 gives all spare width to the page stack; the tree keeps its width limits.
    body->addWidget(PConfig, 1);
    auto* footer = new QHBoxLayout;
    footer->addWidget(StoreOnFlash);
    footer->addStretch();
    footer->addWidget(ConfirmBt);
    footer->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    // The body takes all spare height and the footer keeps its natural height.
    layout->addLayout(body, 1);
    layout->addLayout(footer);
    resize(860, 600);
}

// Creates one tree item per kTree entry, in page order. Root entries hang on TVconfig; the others
// go under the item already made for their parent index. For example, "Axis" (index 6, parent 5)
// goes under items[5], "Machine". Each item carries its page number, so choosing it shows the
// stack page of the same index.
void ConfigWindow::buildTree() {
    std::vector<QTreeWidgetItem*> items;
    for (int page = 0; page < kConfigPageCount; ++page) {
        // items[parent] must already exist, so every parent index must precede its child in kTree.
        auto* item = kTree[page].parent < 0 ? new QTreeWidgetItem(TVconfig)
                                            : new QTreeWidgetItem(items[kTree[page].parent]);
        // The handler below reads the page from this data, not from the item's position in the
        // tree.
        item->setData(0, Qt::UserRole, page);
        addText(kTree[page].item, [item](const QString& t) { item->setText(0, t); });
        items.push_back(item);
    }
    // Items cannot be expanded by the user (setItemsExpandable(false)), so they are all expanded
    // once here.
    TVconfig->expandAll();
    // The first item is made current before the handler is connected, so this first selection does
    // not go through selectPage.
    TVconfig->setCurrentItem(items[0]);
    connect(TVconfig, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // currentItemChanged can pass null when the current item is cleared; that case is ignored.
        if (item) {
            selectPage(item->data(0, Qt::UserRole).toInt());
        }
    });
}

// Sizes the tree to its widest caption, measured in the tree's own font, so it has to run after
// the captions are set. It returns at once if the tree has not been built. With a widest child
// caption of 120 px, indentation 20, frame 1 and a 16 px scroll bar, the width is 140 + 2 + 16 +
// 16 = 174.
void ConfigWindow::fitPageTree() {
    if (TVconfig == nullptr) {
        return;
    }
    const QFontMetrics metrics(TVconfig->font());
    int widest = 0;
    for (QTreeWidgetItemIterator it(TVconfig); *it; ++it) {
        // Only roots and children are told apart, because kTree nests one level deep; one
        // indentation covers every child.
        const int depth = (*it)->parent() != nullptr ? 1 : 0;
        widest = std::max(widest, metrics.horizontalAdvance((*it)->text(0)) +
                                      depth * TVconfig->indentation());
    }
    // The frame, the item's own padding and a vertical scroll bar.
    const int width = widest + 2 * TVconfig->frameWidth() + 16 +
                      TVconfig->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    TVconfig->setMinimumWidth(width);
    // The maximum never drops below the 200 px from buildFrame but rises when the text needs more.
    // For example, a width of 230 gives a maximum of 230, so the minimum never exceeds the
    // maximum.
    TVconfig->setMaximumWidth(std::max(200, width));
}

// The tab is added with an empty caption, and addText fills it in later. The setter captures the
// index the tab had when it was added, so moving or removing earlier tabs would send later caption
// updates to the wrong tab.
void ConfigWindow::addTab(QTabWidget* tabs, QWidget* page, const char* caption) {
    const int index = tabs->addTab(page, QString());
    addText(caption, [tabs, index](const QString& t) { tabs->setTabText(index, t); });
}

// Makes a page widget whose vertical layout starts with a bold title four points larger than a
// plain label. Callers add rows to page->layout(), and several cast it back to QVBoxLayout, which
// holds only because the layout is created here.
QWidget* ConfigWindow::heading(const char* source) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    QLabel* title = label(source);
    QFont font = title->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    return page;
}

// A page with only its heading; the stretch keeps the title at the top.
QWidget* ConfigWindow::placeholder(const char* headingSource) {
    QWidget* page = heading(headingSource);
    static_cast<QVBoxLayout*>(page->layout())->addStretch();
    return page;
}

// Maps a page number to the builder for that page. The default case still returns an empty page,
// so the stack keeps one widget per index.
QWidget* ConfigWindow::buildProgramPages(int page) {
    switch (page) {
    case pgProgram:
        return placeholder(QT_TR_NOOP("Program configuration"));
    case pgOptions:
        return buildOptions();
    case pgColors:
        return buildColors();
    case pgCoordinateSystems:
        return placeholder(QT_TR_NOOP("Coordinate systems"));
    case pgToolLibrary:
        return placeholder(QT_TR_NOOP("Tool library"));
    case pgMachine:
        return placeholder(QT_TR_NOOP("Machine configuration"));
    case pgAxis:
        return buildAxis();
    case pgMacros:
        return placeholder(QT_TR_NOOP("Macros"));
    case pgToolChange:
        return buildToolChange();
    case pgDigitizer:
        return buildDigitizer();
    case pgJog:
        return buildJog();
    case pgController:
        return buildController();
    case pgInputsOutputs:
        return buildInputsOutputs();
    case pgKeypad:
        return buildKeypad();
    default:
        return placeholder("");
    }
}

// Builds the Options page with three tabs: General, G-Code and OEM. Most rows come from the
// choice, check and number helpers, each tied to a ConfigSnapshot member. The free-form rows use
// bind with two lambdas: one writes edits_ into the widget and the other takes the widget's value
// back into edits_.
QWidget* ConfigWindow::buildOptions() {
    QWidget* page = heading(QT_TR_NOOP("Program options"));
    auto* tabs = new QTabWidget;
    page->layout()->addWidget(tabs);

    auto* general = new QWidget;
    QFormLayout* g = formOn(general);
    languageBox = choice(g, QT_TR_NOOP("Language"), &ConfigSnapshot::language,
                         {QT_TR_NOOP("Italian"), QT_TR_NOOP("English"), QT_TR_NOOP("German")}, true,
                         "CBLang");
    // A language change is applied at once, but not while loading_ is set, when values are being
    // written into the widgets. It is also skipped for index -1, which a combo box reports when it
    // has no current item.
    connect(languageBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!loading_ && i >= 0) {
            languageChange(i);
        }
    });
    // Passing a null member makes this row display-only; the box is also disabled.
    QComboBox* units = choice(g, QT_TR_NOOP("Units"), nullptr, {"mm", "inch"}, false, "Units");
    units->setEnabled(false);
    check(g, QT_TR_NOOP("Use soft limits"), &ConfigSnapshot::WarnOffLimits, "WarnOffLimits");
    number(g, QT_TR_NOOP("Grid size"), &ConfigSnapshot::GridStep, fields::GridStep, "GridStep");
    number(g, QT_TR_NOOP("Grid Z Position"), &ConfigSnapshot::GridZPos, fields::GridZPos,
           "GridZPos");
    auto* ext = new QLineEdit;
    ext->setObjectName(QStringLiteral("DefFileExt"));
    // The mask puts a literal dot before three letter positions.
    ext->setInputMask(QStringLiteral(".AAA"));
    g->addRow(label(QT_TR_NOOP("Default file ext")), ext);
    bind([this, ext] { ext->setText(QString::fromStdString(edits_.DefFileExt)); },
         [this, ext] {
             // The store step drops the leading dot and trims spaces, so ".tap" is kept in edits_
             // as "tap".
             QString value = ext->text();
             if (value.startsWith(QLatin1Char('.'))) {
                 value.remove(0, 1);
             }
             edits_.DefFileExt = value.trimmed().toStdString();
         });
    auto* pass = new QLineEdit;
    pass->setObjectName(QStringLiteral("ConfPass"));
    pass->setEchoMode(QLineEdit::Password);
    g->addRow(label(QT_TR_NOOP("Password")), pass);
    // Unlike the extension, the password is stored exactly as typed, with no trimming.
    bind([this, pass] { pass->setText(QString::fromStdString(edits_.ConfPass)); },
         [this, pass] { edits_.ConfPass = pass->text().toStdString(); });
    check(g, QT_TR_NOOP("Disable mouse wheel on override"), &ConfigSnapshot::OverrideWheel,
          "OverrideWheel");
    check(g, QT_TR_NOOP("Check for updates at program start"), &ConfigSnapshot::CheckForUpdates,
          "CheckForUpdates");
    check(g, QT_TR_NOOP("Hide tool"), &ConfigSnapshot::poHideTool, "poHideTool");
    number(g, QT_TR_NOOP("Tool Tip size:"), &ConfigSnapshot::TipSize, fields::TipSize, "TipSize");
    choice(g, QT_TR_NOOP("Initial View"), &ConfigSnapshot::InitialView,
           {QT_TR_NOOP("Top"), QT_TR_NOOP("ISO")}, true, "InitialView");
    check(g, QT_TR_NOOP("Reduce toolpath drawing"), &ConfigSnapshot::ReducedGraphic,
          "ReducedGraphic");
    // The empty caption leaves this row without a label, directly under the reduction check box.
    choice(g, "", &ConfigSnapshot::ReductionValue, {"2", "3", "4", "5"}, false, "ReductionValue");
    check(g, QT_TR_NOOP("Show maintenance counter alarm"), &ConfigSnapshot::ShowCounterMessage,
          "ShowCounterMessage");
    addTab(tabs, general, QT_TR_NOOP("General"));

    auto* gcode = new QWidget;
    QFormLayout* c = formOn(gcode);
    number(c, QT_TR_NOOP("Default Feed Rate:"), &ConfigSnapshot::InitialFeedRate,
           fields::InitialFeedRate, "InitialFeedRate");
    number(c, QT_TR_NOOP("Default spindle speed:"), &ConfigSnapshot::InitialSpindleSpeed,
           fields::InitialSpindleSpeed, "InitialSpindleSpeed");
    number(c, QT_TR_NOOP("Radius tolerance (G02 G03)"), &ConfigSnapshot::RadiusTolerance,
           fields::RadiusTolerance, "RadiusTolerance");
    check(c, QT_TR_NOOP("Warn if Feed rate > MAX_VEL"), &ConfigSnapshot::CheckFeedRate,
          "CheckFeedRate");
    check(c, QT_TR_NOOP("Force Home after EMSTOP"), &ConfigSnapshot::ForceHomeEstop,
          "ForceHomeEstop");
    check(c, QT_TR_NOOP("Warn if the file has changed"), &ConfigSnapshot::cbChangedByOther,
          "cbChangedByOther");
    auto* job = new QGroupBox;
    addText(QT_TR_NOOP("Avvio automatico file Vant3D"),
            [job](const QString& t) { job->setTitle(t); });
    auto* jobRow = new QHBoxLayout(job);
    // The field is read-only; only the Select and Disable handlers, chooseJobFolder and
    // disableJobFolder, change it.
    jobFolderEdit = new QLineEdit;
    jobFolderEdit->setObjectName(QStringLiteral("EditVant3Dfolder"));
    jobFolderEdit->setReadOnly(true);
    jobFolderEdit->setMinimumWidth(260);
    auto* select = button(QT_TR_NOOP("Select"), "SpeedButton3");
    auto* disable = button(QT_TR_NOOP("Disable"), "SpeedButton4");
    jobRow->addWidget(jobFolderEdit, 1);
    jobRow->addWidget(select);
    jobRow->addWidget(disable);
    connect(select, &QPushButton::clicked, this, &ConfigWindow::chooseJobFolder);
    connect(disable, &QPushButton::clicked, this, &ConfigWindow::disableJobFolder);
    c->addRow(job);
    auto* params = button(QT_TR_NOOP("Parameters Editor"), "Button2");
    // The button hands off to s_.exit and changes nothing in edits_ itself.
    connect(params, &QPushButton::clicked, this, [this] { s_.exit.showUserVariables(); });
    c->addRow(params);
    addTab(tabs, gcode, QT_TR_NOOP("G-Code"));

    auto* oem = new QWidget;
    QFormLayout* o = formOn(oem);
    check(o, QT_TR_NOOP("Hide Work/Jog/MDI panel"), &ConfigSnapshot::HideWorkJogMdi,
          "HideWorkJogMdi");
    check(o, QT_TR_NOOP("Hide G-code editor"), &ConfigSnapshot::HideGcodeEditor, "HideGcodeEditor");
    check(o, QT_TR_NOOP("Disable Zero buttons"), &ConfigSnapshot::DisableZeroButtons,
          "DisableZeroButtons");
    check(o, QT_TR_NOOP("Disable operations"), &ConfigSnapshot::DisableOperations,
          "DisableOperations");
    check(o, QT_TR_NOOP("Disable Setup"), &ConfigSnapshot::DisableSetup, "DisableSetup");
    check(o, QT_TR_NOOP("Hide Feed Override"), &ConfigSnapshot::HideFeedOverride,
          "HideFeedOverride");
    check(o, QT_TR_NOOP("Hide Spindle Override"), &ConfigSnapshot::HideSpindleOvr,
          "HideSpindleOvr");
    check(o, QT_TR_NOOP("Home before each work"), &ConfigSnapshot::HomeBeforeWork,
          "HomeBeforeWork");
    addTab(tabs, oem, QT_TR_NOOP("OEM"));
    // The stretch keeps the tabs at the top of the page.
    static_cast<QVBoxLayout*>(page->layout())->addStretch();
    return page;
}

// Makes a colour button for a TColor member. A click asks colourChooser_, starting from the edited
// value. Only a returned colour is written to edits_ and painted; an empty optional leaves both
// unchanged. The load side of bind paints from edits_, and the store side does nothing because
// clicks already update edits_.
QPushButton* ConfigWindow::swatch(TColor ConfigSnapshot::*member, const char* name) {
    auto* button = new QPushButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(48, 20);
    auto paint = [button](TColor colour) {
        // TColor holds red in the low byte, green in the next and blue in the third. 0x204080
        // gives red 0x80, green 0x40 and blue 0x20, that is #804020.
        const QColor c(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
        button->setStyleSheet(
            QStringLiteral("background-color: %1; border: 1px solid gray;").arg(c.name()));
    };
    connect(button, &QPushButton::clicked, this, [this, member, paint] {
        if (const std::optional<TColor> chosen = colourChooser_(edits_.*member)) {
            edits_.*member = *chosen;
            paint(*chosen);
        }
    });
    // Nothing is stored on save: each chosen colour already went into edits_ when it was clicked.
    bind([this, member, paint] { paint(edits_.*member); }, [] {});
    return button;
}

// Builds the Colors page: two columns of swatches, eight tool colours and seven program colours,
// then a DRO size slider and a tool bar check box below. The slider and check box act on the main
// window while they change.
QWidget* ConfigWindow::buildColors() {
    QWidget* page = heading(QT_TR_NOOP("Colors"));
    auto* columns = new QHBoxLayout;
    static_cast<QVBoxLayout*>(page->layout())->addLayout(columns);
    QFormLayout* tools = newForm();
    QFormLayout* program = newForm();
    columns->addLayout(tools);
    columns->addSpacing(24);
    columns->addLayout(program);
    columns->addStretch();
    const char* toolNames[] = {"clTool1", "clTool2", "ClTool3", "ClTool4",
                               "ClTool5", "ClTool6", "ClTool7", "clTool8"};
    const auto toolColours = ConfigSnapshot::toolColours();
    // The loop reads indices 0 to 7, so toolNames and toolColours() must both have at least eight
    // entries.
    for (int i = 0; i < 8; ++i) {
        auto* caption = new QLabel;
        addText(QT_TR_NOOP("Tool %1"),
                [caption, i](const QString& t) { caption->setText(t.arg(i + 1)); });
        tools->addRow(caption, swatch(toolColours[i], toolNames[i]));
    }
    const std::pair<const char*, TColor ConfigSnapshot::*> programColours[] = {
        {QT_TR_NOOP("Background"), &ConfigSnapshot::clBackg},
        {QT_TR_NOOP("Rapid move"), &ConfigSnapshot::clRapid},
        {QT_TR_NOOP("Grid color"), &ConfigSnapshot::clGrid},
        {QT_TR_NOOP("Tool"), &ConfigSnapshot::clTool},
        {QT_TR_NOOP("Tool tip"), &ConfigSnapshot::clToolTip},
        {QT_TR_NOOP("Scan points"), &ConfigSnapshot::clScanPoints},
        {QT_TR_NOOP("DRO panel"), &ConfigSnapshot::clDROPanel}};
    const char* programNames[] = {"clBackg",   "clRapid",      "clGrid",    "clTool",
                                  "clToolTip", "clScanPoints", "clDROPanel"};
    // programColours and programNames pair up by index, so both must keep the same seven entries
    // in the same order.
    for (int i = 0; i < 7; ++i) {
        program->addRow(label(programColours[i].first),
                        swatch(programColours[i].second, programNames[i]));
    }

    QFormLayout* form = newForm();
    static_cast<QVBoxLayout*>(page->layout())->addLayout(form);
    // The formatter shows the slider value as a plain integer.
    DROSIze = trackBar(form, QT_TR_NOOP("DRO size"), &ConfigSnapshot::DROFontSize, fields::DROSIze,
                       "DROSIze", [](int v) { return QString::number(v); });
    // The main window's position display follows the track bar at once.
    connect(DROSIze, &QSlider::valueChanged, this, [this](int v) {
        // Skipped while loading_ is set, so filling the slider from stored values does not resize
        // the display; only user moves act live.
        if (!loading_) {
            s_.layout.SetDROSize(v);
        }
    });
    ToolBarOnPanel = check(form, QT_TR_NOOP("Tool bar on panel"), &ConfigSnapshot::ToolBarLeftPanel,
                           "ToolBarOnPanel");
    connect(ToolBarOnPanel, &QCheckBox::toggled, this, [this](bool on) {
        // Same rule as the slider: only user toggles reach the layout.
        if (!loading_) {
            s_.layout.setToolBarOnPanel(on);
        }
    });
    check(form, QT_TR_NOOP("Show F and S on scene"), &ConfigSnapshot::ShowFSScene, "ShowFSScene");
    static_cast<QVBoxLayout*>(page->layout())->addStretch();
    return page;
}

// Builds the one frame of per-axis fields that every axis tab shares. These fields are not tied to
// members through bind: takeAxisFrame stores them for the current axis and showAxisFrame refills
// them. Each length unit label goes into lengthUnits_, while resolution's unit is kept apart in
// resolutionUnit_.
QWidget* ConfigWindow::buildAxisFrame() {
    axisFrame = new QWidget;
    axisFrame->setObjectName(QStringLiteral("Frame21"));
    QFormLayout* f = formOn(axisFrame);
    // Names the edit after its caption, unchanged, then lays out edit, unit label and stretch in
    // one form row.
    auto unitRow = [this, f](const char* caption, TPBNumEdit* edit, QLabel* unit) {
        nameField(edit, caption, [](const QString& t) { return t; });
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(unit);
        row->addStretch();
        f->addRow(label(caption), row);
    };
    auto numberEdit = [](const NumberField& field, const char* name) {
        // Built without a parent; adding it to a layout reparents it under the frame.
        auto* e = new TPBNumEdit(field, nullptr);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto lengthUnit = [this] {
        auto* l = new QLabel;
        lengthUnits_.push_back(l);
        return l;
    };
    Resolution = numberEdit(fields::Resolution, "Resolution");
    resolutionUnit_ = new QLabel;
    unitRow(QT_TR_NOOP("Resolution"), Resolution, resolutionUnit_);
    HPos = numberEdit(fields::HPos, "HPos");
    unitRow(QT_TR_NOOP("Home Position"), HPos, lengthUnit());
    MinLim = numberEdit(fields::MinLim, "MinLim");
    MaxLim = numberEdit(fields::MaxLim, "MaxLim");
    auto* limits = new QHBoxLayout;
    limits->addWidget(label(QT_TR_NOOP("Min")));
    limits->addWidget(MinLim);
    limits->addWidget(label(QT_TR_NOOP("Max")));
    limits->addWidget(MaxLim);
    limits->addWidget(lengthUnit());
    limits->addStretch();
    f->addRow(label(QT_TR_NOOP("Limits")), limits);
    // Min and Max share the Limits caption; each name adds its own end, so "Limits" becomes
    // "Limits Min" and "Limits Max", translated through qtr.
    for (const auto& [edit, end] : {std::pair{MinLim, QT_TR_NOOP("Min")}, std::pair{MaxLim, QT_TR_NOOP("Max")}}) {
        // end is copied into the capture because C++17 lambdas cannot capture a structured binding
        // directly.
        nameField(edit, QT_TR_NOOP("Limits"), [end = end](const QString& limits) {
            return limits + QLatin1Char(' ') + qtr(end);
        });
    }
    HMOffs = numberEdit(fields::HMOffs, "HMOffs");
    unitRow(QT_TR_NOOP("Home Offset"), HMOffs, lengthUnit());
    // Positions the board keeps in steps: the save refuses what it cannot hold
    // at the axis resolution and names the axis, so the fields take any number.
    constexpr double kBoardChecked = 1e15;
    // These limits replace the ones the fields got from their NumberField definitions.
    for (TPBNumEdit* e : {HPos, MinLim, MaxLim, HMOffs}) {
        e->setLimits(-kBoardChecked, kBoardChecked);
    }
    HmVel = numberEdit(fields::HmVel, "HmVel");
    unitRow(QT_TR_NOOP("Home Velocity"), HmVel, label(QT_TR_NOOP("% of max Vel")));
    negativeHome = new QCheckBox;
    negativeHome->setObjectName(QStringLiteral("negativeHome"));
    addText(QT_TR_NOOP("Home direction negative"),
            [this](const QString& t) { negativeHome->setText(t); });
    f->addRow(negativeHome);
    // Parented straight to the frame and never added to its layout or shown: it holds a value
    // without taking up a row.
    IsRotational = new QCheckBox(axisFrame);
    IsRotational->setObjectName(QStringLiteral("IsRotational"));
    IsRotational->setVisible(false);
    // No items are added here.
    homeSequenceBox = new QComboBox;
    homeSequenceBox->setObjectName(QStringLiteral("CBHomeSeq"));
    f->addRow(label(QT_TR_NOOP("Home sequence")), homeSequenceBox);
    connect(homeSequenceBox, &QComboBox::currentIndexChanged, this, [this](int item) {
        if (!loading_ && item >= 0) {
            // The frame's current values are stored into edits_ before homeSequenceChange, so the
            // change works on up-to-date axis data.
            takeAxisFrame();
            axisTabs_.homeSequenceChange(edits_, item);
        }
    });
    BacklashValue = numberEdit(fields::BacklashValue, "BacklashValue");
    unitRow(QT_TR_NOOP("Backlash"), BacklashValue, lengthUnit());
    return axisFrame;
}

// Builds the Axis page with four tabs: Machine, Velocity, Velocity options and Rotational Axis.
// Machine holds global axis settings and a tab per axis, all sharing the frame from
// buildAxisFrame. axisTabs_ tracks which axis the frame shows. Changing axis checks the frame's
// numbers, stores them for the old axis, switches, then shows the new axis. The rotary groups
// update edits_ directly on clicks.
QWidget* ConfigWindow::buildAxis() {
    QWidget* page = heading(QT_TR_NOOP("Axis configuration"));
    AxisPage = new QTabWidget;
    AxisPage->setObjectName(QStringLiteral("AxisPage"));
    page->layout()->addWidget(AxisPage);

    auto* machine = new QWidget;
    auto* machineLayout = new QVBoxLayout(machine);
    QFormLayout* top = newForm();
    machineLayout->addLayout(top);
    AxisNumber = choice(top, QT_TR_NOOP("Axis number"), &ConfigSnapshot::AxisNumber,
                        {"2", "3", "4", "5", "6"}, false, "AxisNumber");
    connect(AxisNumber, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!loading_ && i >= 0) {
            // The combo index itself is written, not the count shown: picking "4" stores 2.
            edits_.AxisNumber = i;
            axisTabs_.AxisNumberChange(edits_);
            applyAxisNumber();
        }
    });
    number(top, QT_TR_NOOP("Contouring"), &ConfigSnapshot::Contouring, fields::Contouring,
           "Contouring");
    number(top, QT_TR_NOOP("Home final velocity"), &ConfigSnapshot::HmVelDiv, fields::HmVelDiv,
           "HmVelDiv");
    number(top, QT_TR_NOOP("Home decel. distance"), &ConfigSnapshot::HomeDecDist,
           fields::HomeDecDist, "HomeDecDist");
    check(top, QT_TR_NOOP("Enable Backlash compensation"), &ConfigSnapshot::EnableBacklash,
          "EnableBacklash");
    AxisPgControl = new QTabWidget;
    AxisPgControl->setObjectName(QStringLiteral("AxisPgControl"));
    // One tab per entry of axisNames; the shared frame is put into the first tab.
    for (std::string_view name : axisNames) {
        auto* tab = new QWidget;
        new QVBoxLayout(tab);
        AxisPgControl->addTab(tab, QString::fromLatin1(name.data(), int(name.size())));
    }
    AxisPgControl->widget(0)->layout()->addWidget(buildAxisFrame());
    connect(AxisPgControl, &QTabWidget::currentChanged, this, [this](int tab) {
        // While loading_ is set, tab changes made by code, such as the setCurrentIndex below, come
        // back here and stop at once.
        if (tab < 0 || loading_) {
            return;
        }
        // The frame is one for every axis: a number it refuses keeps the axis
        // it was typed for in front, rather than be lost under the next axis.
        loading_ = true;
        // commitNumberFields returns false when a field refuses its text. The tab is then put back
        // to axisTabs_.CurrAxisConf() while loading_ is still set, so that nested change does
        // nothing.
        const bool taken = commitNumberFields(axisFrame);
        if (!taken) {
            AxisPgControl->setCurrentIndex(axisTabs_.CurrAxisConf());
        }
        loading_ = false;
        if (!taken) {
            return;
        }
        // Order matters: first store the frame for the old axis, then switch axisTabs_, then
        // refill the frame. Refilling runs under loading_ so handlers such as the home sequence
        // one do not fire.
        takeAxisFrame();
        axisTabs_.AxisPgControlChange(edits_, tab);
        loading_ = true;
        showAxisFrame();
        loading_ = false;
    });
    machineLayout->addWidget(AxisPgControl, 1);
    addTab(AxisPage, machine, QT_TR_NOOP("Machine"));

    // The profile editor takes this tab's place later; the axis choice stays.
    auto* velocity = new QWidget;
    auto* velocityLayout = new QHBoxLayout(velocity);
    auto* rgAxis = new QGroupBox;
    rgAxis->setObjectName(QStringLiteral("rgAxis"));
    auto* rgLayout = new QVBoxLayout(rgAxis);
    for (std::string_view name : axisNames) {
        auto* b = new QRadioButton(QString::fromLatin1(name.data(), int(name.size())));
        rgLayout->addWidget(b);
        rgAxis_.push_back(b);
    }
    velocityLayout->addWidget(rgAxis);
    velocityLayout->addStretch();
    // Kept so setVelocityEditor can place the editor between the axis group and the stretch.
    velocityLayout_ = velocityLayout;
    // rgAxis_ has one button per axisNames entry, so axisNames must have at least kAxisCount
    // entries.
    for (int k = 0; k < kAxisCount; ++k) {
        connect(rgAxis_[k], &QRadioButton::clicked, this, [this, k] {
            // changeAxis is empty until setVelocityEditor supplies it; until then, clicks do
            // nothing.
            if (velocity_.changeAxis) {
                velocity_.changeAxis(k);
            }
        });
    }
    addTab(AxisPage, velocity, QT_TR_NOOP("Velocity"));

    auto* options = new QWidget;
    QFormLayout* o = formOn(options);
    check(o, QT_TR_NOOP("Enable arc velocity control"), &ConfigSnapshot::EnableArcVelOpt,
          "EnableArcVelOpt");
    number(o, QT_TR_NOOP("Max Radius"), &ConfigSnapshot::MaxArcRadius, fields::MaxArcRadius,
           "MaxArcRadius");
    number(o, QT_TR_NOOP("Min Velocity"), &ConfigSnapshot::MinArcVel, fields::MinArcVel,
           "MinArcVel");
    addTab(AxisPage, options, QT_TR_NOOP("Velocity options"));

    auto* rotary = new QWidget;
    auto* rotaryLayout = new QHBoxLayout(rotary);
    const char* alongNames[] = {"AAxisAlong", "BAxisAlong", "CAxisAlong"};
    const char* invertNames[] = {"CBARot", "CBBRot", "CBCRot"};
    const char* notInterpolatedNames[] = {"DisableRotationA", "DisableRotationB",
                                          "DisableRotationC"};
    const char* rtcpNames[] = {"AisRTCP", "BisRTCP", "CisRTCP"};
    using C = ConfigSnapshot;
    const std::array<std::array<double C::*, 3>, 3> rotaryOrigins = {
        {{&C::AAxisOriginX, &C::AAxisOriginY, &C::AAxisOriginZ},
         {&C::BAxisOriginX, &C::BAxisOriginY, &C::BAxisOriginZ},
         {&C::CAxisOriginX, &C::CAxisOriginY, &C::CAxisOriginZ}}};
    const std::array<bool C::*, 3> rotaryInvert = {&C::invertRotationA, &C::invertRotationB,
                                                   &C::invertRotationC};
    const std::array<bool C::*, 3> rotaryNotInterpolated = {
        &C::DisableRotationA, &C::DisableRotationB, &C::DisableRotationC};
    const std::array<bool C::*, 3> rotaryRtcp = {&C::AisRTCP, &C::BisRTCP, &C::CisRTCP};
    // Group r is for the rotary axis axisNames[3 + r], and its buttons for axisNames[0] to
    // axisNames[2]; only each name's first character is used.
    for (int r = 0; r < 3; ++r) {
        auto* group = new QGroupBox(QString::fromLatin1(axisNames[3 + r].data(), 1));
        group->setObjectName(QString::fromLatin1(alongNames[r]));
        auto* gl = new QVBoxLayout(group);
        gl->addWidget(label(QT_TR_NOOP("Parallel to")));
        auto* buttons = new QButtonGroup(group);
        for (int a = 0; a < 3; ++a) {
            auto* b = new QRadioButton(QString::fromLatin1(axisNames[a].data(), 1));
            along_[r][a] = b;
            buttons->addButton(b, a);
            gl->addWidget(b);
            // pressed fires before the button group's idClicked, so parallelTo_.enter sees edits_
            // as they were before the choice.
            connect(b, &QRadioButton::pressed, this, [this, r] { parallelTo_.enter(edits_, r); });
        }
        connect(buttons, &QButtonGroup::idClicked, this, [this, r](int a) {
            parallelTo_.choose(edits_, r, a);
            // All three groups are refreshed from edits_, not only group r, so every axis shows
            // whatever choose left for it.
            for (int k = 0; k < 3; ++k) {
                along_[k][alongChoice(edits_, k)]->setChecked(true);
            }
        });
        QFormLayout* origin = newForm();
        gl->addLayout(origin);
        for (int a = 0; a < 3; ++a) {
            // The object name joins the rotary axis name, "AxisOrigin" and the linear axis name.
            const std::string field =
                std::string(axisNames[3 + r]) + "AxisOrigin" + std::string(axisNames[a]);
            auto* edit = new TPBNumEdit(fields::AxisOrigin, nullptr);
            edit->setObjectName(QString::fromStdString(field));
            auto* caption = new QLabel;
            addText(QT_TR_NOOP("Origin %1"), [caption, a](const QString& t) {
                caption->setText(t.arg(QString::fromLatin1(axisNames[a].data(), 1)));
            });
            // The three rotary axes' origins read alike: the axis goes first.
            nameField(edit, QT_TR_NOOP("Origin %1"), [r, a](const QString& t) {
                // Yields the rotary axis, a space, then the translated "Origin %1" filled with the
                // linear axis name.
                return QString::fromLatin1(axisNames[3 + r].data(), 1) + QLatin1Char(' ') +
                       t.arg(QString::fromLatin1(axisNames[a].data(), 1));
            });
            origin->addRow(caption, edit);
            const auto member = rotaryOrigins[r][a];
            bind([this, edit, member] { edit->setValue(edits_.*member); },
                 [this, edit, member] {
                     // commit takes any typed but uncommitted text before value() is read.
                     edit->commit();
                     edits_.*member = edit->value();
                 });
        }
        auto* invert = new QCheckBox;
        invert->setObjectName(QString::fromLatin1(invertNames[r]));
        addText(QT_TR_NOOP("Invert rotation"), [invert](const QString& t) { invert->setText(t); });
        gl->addWidget(invert);
        // The inversion goes into edits_ on each click, so the bind below only loads it.
        connect(invert, &QCheckBox::clicked, this,
                [this, r](bool on) { SetRotationInverted(edits_, r, on); });
        const auto invertMember = rotaryInvert[r];
        bind([this, invert, invertMember] { invert->setChecked(edits_.*invertMember); }, [] {});
        auto* notInterpolated = new QCheckBox;
        notInterpolated->setObjectName(QString::fromLatin1(notInterpolatedNames[r]));
        addText(QT_TR_NOOP("Not interpolated "),
                [notInterpolated](const QString& t) { notInterpolated->setText(t); });
        gl->addWidget(notInterpolated);
        const auto notMember = rotaryNotInterpolated[r];
        bind([this, notInterpolated, notMember] { notInterpolated->setChecked(edits_.*notMember); },
             [this, notInterpolated, notMember] {
                 // Unlike inversion, this flag is taken only on store.
                 edits_.*notMember = notInterpolated->isChecked();
             });
        auto* rtcp = new QCheckBox(QStringLiteral("RTCP"));
        rtcp->setObjectName(QString::fromLatin1(rtcpNames[r]));
        // Disabled and bound with a no-op store: it only shows the edits_ value.
        rtcp->setEnabled(false);
        gl->addWidget(rtcp);
        const auto rtcpMember = rotaryRtcp[r];
        bind([this, rtcp, rtcpMember] { rtcp->setChecked(edits_.*rtcpMember); }, [] {});
        gl->addStretch();
        rotaryLayout->addWidget(group);
    }
    // Loads all three parallel-to choices at once, since no button has its own bind.
    bind(
        [this] {
            for (int k = 0; k < 3; ++k) {
                along_[k][alongChoice(edits_, k)]->setChecked(true);
            }
        },
        [] {});
    addTab(AxisPage, rotary, QT_TR_NOOP("Rotational Axis"));
    connect(AxisPage, &QTabWidget::currentChanged, this, [this](int tab) {
        // Another upper tab keeps the frame's edits: they are stored first.
        if (!loading_ && tab != 0) {
            takeAxisFrame();
        }
    });
    return page;
}

} // namespace sparvel

namespace sparvel {

// Takes the editor hooks; if an editor is given, it goes in at index 1 of the Velocity tab, after
// the axis group and before the stretch, with stretch 1. buildAxis must have run, because
// velocityLayout_ is set there. With no editor, only changeAxis is kept for the radio buttons.
void ConfigWindow::setVelocityEditor(VelocityEditorSeam seam) {
    velocity_ = std::move(seam);
    if (velocity_.editor) {
        velocityLayout_->insertWidget(1, velocity_.editor, 1);
    }
}

} // namespace sparvel
