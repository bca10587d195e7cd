// The frame of the configuration window, its page tree and the pages of the
// program, machine and inputs/outputs settings.
#include "config_window.h"

#include "num_edit.h"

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
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sparvel {

namespace {

struct TreeEntry {
    const char* item;
    int parent; // -1 for a root item
};

// Tree items in page order; a tree item shows the page of its own index.
const TreeEntry kTree[kConfigPageCount] = {
    {QT_TR_NOOP("Program"), -1},      {QT_TR_NOOP("Options"), 0},       {QT_TR_NOOP("Colors"), 0},
    {QT_TR_NOOP("Coordinate systems"), 0}, {QT_TR_NOOP("Tool library"), 0}, {QT_TR_NOOP("Machine"), -1},
    {QT_TR_NOOP("Axis"), 5},          {QT_TR_NOOP("Macros"), 5},        {QT_TR_NOOP("Tool change"), 5},
    {QT_TR_NOOP("Digitizer"), 5},     {QT_TR_NOOP("JOG"), 5},           {QT_TR_NOOP("Controller"), -1},
    {QT_TR_NOOP("Inputs/Outputs"), 11}, {QT_TR_NOOP("Keypad"), 11}};

QFormLayout* newForm() {
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    return form;
}

QFormLayout* formOn(QWidget* page) {
    QFormLayout* form = newForm();
    page->setLayout(form);
    return form;
}

} // namespace

void Fconfig::buildFrame() {
    addText(QT_TR_NOOP("Configuration"), [this](const QString& t) { setWindowTitle(t); });
    TVconfig = new QTreeWidget;
    TVconfig->setObjectName(QStringLiteral("TVconfig"));
    TVconfig->setHeaderHidden(true);
    TVconfig->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TVconfig->setItemsExpandable(false);
    TVconfig->setRootIsDecorated(false);
    TVconfig->setMaximumWidth(200);
    PConfig = new QStackedWidget;
    PConfig->setObjectName(QStringLiteral("PConfig"));
    for (int page = 0; page < kConfigPageCount; ++page) {
        PConfig->addWidget(buildProgramPages(page));
    }
    ConfirmBt = new QPushButton;
    ConfirmBt->setObjectName(QStringLiteral("ConfirmBt"));
    ConfirmBt->setDefault(true);
    btCancel = new QPushButton;
    btCancel->setObjectName(QStringLiteral("btCancel"));
    StoreOnFlash = new QCheckBox;
    StoreOnFlash->setObjectName(QStringLiteral("StoreOnFlash"));
    addText(QT_TR_NOOP("Save"), [this](const QString& t) { ConfirmBt->setText(t); });
    addText(QT_TR_NOOP("Cancel"), [this](const QString& t) { btCancel->setText(t); });
    addText(QT_TR_NOOP("Save to Flash memory"), [this](const QString& t) { StoreOnFlash->setText(t); });
    connect(ConfirmBt, &QPushButton::clicked, this, &Fconfig::ConfirmBtClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* body = new QHBoxLayout;
    body->addWidget(TVconfig);
    body->addWidget(PConfig, 1);
    auto* footer = new QHBoxLayout;
    footer->addWidget(StoreOnFlash);
    footer->addStretch();
    footer->addWidget(ConfirmBt);
    footer->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(footer);
    resize(860, 600);
}

void Fconfig::buildTree() {
    std::vector<QTreeWidgetItem*> items;
    for (int page = 0; page < kConfigPageCount; ++page) {
        auto* item = kTree[page].parent < 0 ? new QTreeWidgetItem(TVconfig)
                                            : new QTreeWidgetItem(items[kTree[page].parent]);
        item->setData(0, Qt::UserRole, page);
        addText(kTree[page].item, [item](const QString& t) { item->setText(0, t); });
        items.push_back(item);
    }
    TVconfig->expandAll();
    TVconfig->setCurrentItem(items[0]);
    connect(TVconfig, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) {
                if (item) {
                    selectPage(item->data(0, Qt::UserRole).toInt());
                }
            });
}

void Fconfig::addTab(QTabWidget* tabs, QWidget* page, const char* caption) {
    const int index = tabs->addTab(page, QString());
    addText(caption, [tabs, index](const QString& t) { tabs->setTabText(index, t); });
}

QWidget* Fconfig::heading(const char* source) {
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

QWidget* Fconfig::placeholder(const char* headingSource) {
    QWidget* page = heading(headingSource);
    static_cast<QVBoxLayout*>(page->layout())->addStretch();
    return page;
}

QWidget* Fconfig::buildProgramPages(int page) {
    switch (page) {
    case pgProgram: return placeholder(QT_TR_NOOP("Program configuration"));
    case pgOptions: return buildOptions();
    case pgColors: return buildColors();
    case pgCoordinateSystems: return placeholder(QT_TR_NOOP("Coordinate systems"));
    case pgToolLibrary: return placeholder(QT_TR_NOOP("Tool library"));
    case pgMachine: return placeholder(QT_TR_NOOP("Machine configuration"));
    case pgAxis: return buildAxis();
    case pgMacros: return placeholder(QT_TR_NOOP("Macros"));
    case pgToolChange: return buildToolChange();
    case pgDigitizer: return buildDigitizer();
    case pgJog: return buildJog();
    case pgController: return buildController();
    case pgInputsOutputs: return buildInputsOutputs();
    case pgKeypad: return buildKeypad();
    default: return placeholder("");
    }
}

QWidget* Fconfig::buildOptions() {
    QWidget* page = heading(QT_TR_NOOP("Program options"));
    auto* tabs = new QTabWidget;
    page->layout()->addWidget(tabs);

    auto* general = new QWidget;
    QFormLayout* g = formOn(general);
    CBLang = choice(g, QT_TR_NOOP("Language"), &ConfigSnapshot::CBLang,
                    {"Italiano", "English", "Deutsch"}, false, "CBLang");
    connect(CBLang, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!loading_ && i >= 0) {
            CBLangChange(i);
        }
    });
    check(g, QT_TR_NOOP("Warn when the program exceeds the limits"), &ConfigSnapshot::WarnOffLimits,
          "WarnOffLimits");
    number(g, QT_TR_NOOP("Grid step"), &ConfigSnapshot::GridStep, fields::GridStep, "GridStep");
    number(g, QT_TR_NOOP("Grid Z position"), &ConfigSnapshot::GridZPos, fields::GridZPos, "GridZPos");
    auto* ext = new QLineEdit;
    ext->setObjectName(QStringLiteral("DefFileExt"));
    g->addRow(label(QT_TR_NOOP("Default file extension")), ext);
    bind([this, ext] { ext->setText(QString::fromStdString(edits_.DefFileExt)); },
         [this, ext] { edits_.DefFileExt = ext->text().toStdString(); });
    auto* pass = new QLineEdit;
    pass->setObjectName(QStringLiteral("ConfPass"));
    pass->setEchoMode(QLineEdit::Password);
    g->addRow(label(QT_TR_NOOP("Configuration password")), pass);
    bind([this, pass] { pass->setText(QString::fromStdString(edits_.ConfPass)); },
         [this, pass] { edits_.ConfPass = pass->text().toStdString(); });
    check(g, QT_TR_NOOP("Check for updates"), &ConfigSnapshot::CheckForUpdates, "CheckForUpdates");
    addTab(tabs, general, QT_TR_NOOP("General"));

    auto* gcode = new QWidget;
    QFormLayout* c = formOn(gcode);
    number(c, QT_TR_NOOP("Initial feed rate"), &ConfigSnapshot::InitialFeedRate, fields::InitialFeedRate,
           "InitialFeedRate");
    number(c, QT_TR_NOOP("Initial spindle speed"), &ConfigSnapshot::InitialSpindleSpeed,
           fields::InitialSpindleSpeed, "InitialSpindleSpeed");
    number(c, QT_TR_NOOP("Arc radius tolerance"), &ConfigSnapshot::RadiusTolerance,
           fields::RadiusTolerance, "RadiusTolerance");
    check(c, QT_TR_NOOP("Check the feed rate"), &ConfigSnapshot::CheckFeedRate, "CheckFeedRate");
    auto* job = new QGroupBox;
    addText(QT_TR_NOOP("Avvio automatico file Vant3D"), [job](const QString& t) { job->setTitle(t); });
    auto* jobRow = new QHBoxLayout(job);
    EditVant3Dfolder = new QLineEdit;
    EditVant3Dfolder->setObjectName(QStringLiteral("EditVant3Dfolder"));
    EditVant3Dfolder->setReadOnly(true);
    EditVant3Dfolder->setMinimumWidth(260);
    auto* select = new QPushButton;
    select->setObjectName(QStringLiteral("SpeedButton3"));
    auto* disable = new QPushButton;
    disable->setObjectName(QStringLiteral("SpeedButton4"));
    addText(QT_TR_NOOP("Select"), [select](const QString& t) { select->setText(t); });
    addText(QT_TR_NOOP("Disable"), [disable](const QString& t) { disable->setText(t); });
    jobRow->addWidget(EditVant3Dfolder, 1);
    jobRow->addWidget(select);
    jobRow->addWidget(disable);
    connect(select, &QPushButton::clicked, this, &Fconfig::chooseJobFolder);
    connect(disable, &QPushButton::clicked, this, &Fconfig::disableJobFolder);
    c->addRow(job);
    auto* params = new QPushButton;
    params->setObjectName(QStringLiteral("Button2"));
    addText(QT_TR_NOOP("Parameters Editor"), [params](const QString& t) { params->setText(t); });
    connect(params, &QPushButton::clicked, this, [this] { s_.host.showUserVariables(); });
    c->addRow(params);
    addTab(tabs, gcode, QT_TR_NOOP("G-Code"));

    auto* oem = new QWidget;
    QFormLayout* o = formOn(oem);
    check(o, QT_TR_NOOP("Hide the work, jog and MDI pages"), &ConfigSnapshot::HideWorkJogMdi,
          "HideWorkJogMdi");
    check(o, QT_TR_NOOP("Hide the G-code editor"), &ConfigSnapshot::HideGcodeEditor, "HideGcodeEditor");
    check(o, QT_TR_NOOP("Hide the feed override"), &ConfigSnapshot::HideFeedOverride, "HideFeedOverride");
    check(o, QT_TR_NOOP("Hide the spindle override"), &ConfigSnapshot::HideSpindleOvr, "HideSpindleOvr");
    check(o, QT_TR_NOOP("Home before work"), &ConfigSnapshot::HomeBeforeWork, "HomeBeforeWork");
    addTab(tabs, oem, QT_TR_NOOP("OEM"));
    static_cast<QVBoxLayout*>(page->layout())->addStretch();
    return page;
}

QWidget* Fconfig::buildColors() {
    QWidget* page = heading(QT_TR_NOOP("Colors"));
    QFormLayout* form = newForm();
    static_cast<QVBoxLayout*>(page->layout())->addLayout(form);
    DROSIze = new QSlider(Qt::Horizontal);
    DROSIze->setObjectName(QStringLiteral("DROSIze"));
    DROSIze->setRange(fields::DROSIze.minimum, fields::DROSIze.maximum);
    DROSizeLabel = new QLabel;
    auto* row = new QHBoxLayout;
    row->addWidget(DROSIze, 1);
    row->addWidget(DROSizeLabel);
    form->addRow(label(QT_TR_NOOP("Position display size")), row);
    connect(DROSIze, &QSlider::valueChanged, this, [this](int v) {
        DROSizeLabel->setNum(v);
        if (!loading_) {
            s_.host.SetDROSize(v);
        }
    });
    bind([this] { DROSIze->setValue(edits_.DROSIze); DROSizeLabel->setNum(edits_.DROSIze); },
         [this] { edits_.DROSIze = DROSIze->value(); });
    ToolBarOnPanel = check(form, QT_TR_NOOP("Tool bar on the panel"), &ConfigSnapshot::ToolBarOnPanel,
                           "ToolBarOnPanel");
    connect(ToolBarOnPanel, &QCheckBox::toggled, this, [this](bool on) {
        if (!loading_) {
            s_.host.setToolBarOnPanel(on);
        }
    });
    static_cast<QVBoxLayout*>(page->layout())->addStretch();
    return page;
}

QWidget* Fconfig::buildAxisFrame() {
    Frame21 = new QWidget;
    Frame21->setObjectName(QStringLiteral("Frame21"));
    QFormLayout* f = formOn(Frame21);
    auto unitRow = [this, f](const char* caption, TPBNumEdit* edit, QLabel* unit) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(unit);
        row->addStretch();
        f->addRow(label(caption), row);
    };
    auto numberEdit = [](const NumberField& field, const char* name) {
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
    HMOffs = numberEdit(fields::HMOffs, "HMOffs");
    unitRow(QT_TR_NOOP("Home Offset"), HMOffs, lengthUnit());
    HmVel = numberEdit(fields::HmVel, "HmVel");
    unitRow(QT_TR_NOOP("Home Velocity"), HmVel, label(QT_TR_NOOP("% of max Vel")));
    negativeHome = new QCheckBox;
    negativeHome->setObjectName(QStringLiteral("negativeHome"));
    addText(QT_TR_NOOP("Home direction negative"), [this](const QString& t) { negativeHome->setText(t); });
    f->addRow(negativeHome);
    IsRotational = new QCheckBox;
    IsRotational->setObjectName(QStringLiteral("IsRotational"));
    IsRotational->setVisible(false);
    CBHomeSeq = new QComboBox;
    CBHomeSeq->setObjectName(QStringLiteral("CBHomeSeq"));
    f->addRow(label(QT_TR_NOOP("Home sequence")), CBHomeSeq);
    connect(CBHomeSeq, &QComboBox::currentIndexChanged, this, [this](int item) {
        if (!loading_ && item >= 0) {
            takeAxisFrame();
            axisTabs_.Frame21CBHomeSeqChange(edits_, item);
        }
    });
    BacklashValue = numberEdit(fields::BacklashValue, "BacklashValue");
    unitRow(QT_TR_NOOP("Backlash"), BacklashValue, lengthUnit());
    return Frame21;
}

QWidget* Fconfig::buildAxis() {
    QWidget* page = heading(QT_TR_NOOP("Axis configuration"));
    AxisPage = new QTabWidget;
    AxisPage->setObjectName(QStringLiteral("AxisPage"));
    page->layout()->addWidget(AxisPage);

    auto* machine = new QWidget;
    auto* machineLayout = new QVBoxLayout(machine);
    QFormLayout* top = newForm();
    machineLayout->addLayout(top);
    AxisNumber = choice(top, QT_TR_NOOP("Number of axes"), &ConfigSnapshot::AxisNumber,
                        {"2", "3", "4", "5", "6"}, false, "AxisNumber");
    connect(AxisNumber, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!loading_ && i >= 0) {
            edits_.AxisNumber = i;
            axisTabs_.AxisNumberChange(edits_);
            applyAxisNumber();
        }
    });
    number(top, QT_TR_NOOP("Contouring angle"), &ConfigSnapshot::Contouring, fields::Contouring,
           "Contouring");
    number(top, QT_TR_NOOP("Home velocity divider"), &ConfigSnapshot::HmVelDiv, fields::HmVelDiv,
           "HmVelDiv");
    check(top, QT_TR_NOOP("Enable backlash"), &ConfigSnapshot::EnableBacklash, "EnableBacklash");
    AxisPgControl = new QTabWidget;
    AxisPgControl->setObjectName(QStringLiteral("AxisPgControl"));
    for (std::string_view name : axisNames) {
        auto* tab = new QWidget;
        new QVBoxLayout(tab);
        AxisPgControl->addTab(tab, QString::fromLatin1(name.data(), int(name.size())));
    }
    AxisPgControl->widget(0)->layout()->addWidget(buildAxisFrame());
    connect(AxisPgControl, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab < 0 || loading_) {
            return;
        }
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
    addTab(AxisPage, velocity, QT_TR_NOOP("Velocity"));

    auto* options = new QWidget;
    QFormLayout* o = formOn(options);
    check(o, QT_TR_NOOP("Enable arc velocity optimisation"), &ConfigSnapshot::EnableArcVelOpt,
          "EnableArcVelOpt");
    number(o, QT_TR_NOOP("Max arc radius"), &ConfigSnapshot::MaxArcRadius, fields::MaxArcRadius,
           "MaxArcRadius");
    number(o, QT_TR_NOOP("Min arc velocity"), &ConfigSnapshot::MinArcVel, fields::MinArcVel, "MinArcVel");
    addTab(AxisPage, options, QT_TR_NOOP("Velocity options"));

    auto* rotary = new QWidget;
    auto* rotaryLayout = new QHBoxLayout(rotary);
    const char* alongNames[] = {"AAxisAlong", "BAxisAlong", "CAxisAlong"};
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
            connect(b, &QRadioButton::pressed, this, [this, r] { parallelTo_.enter(edits_, r); });
        }
        connect(buttons, &QButtonGroup::idClicked, this, [this, r](int a) {
            parallelTo_.choose(edits_, r, a);
            for (int k = 0; k < 3; ++k) {
                along_[k][alongChoice(edits_, k)]->setChecked(true);
            }
        });
        gl->addStretch();
        rotaryLayout->addWidget(group);
    }
    bind([this] {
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

QWidget* Fconfig::buildToolChange() {
    QWidget* page = heading(QT_TR_NOOP("Tool change"));
    auto* tabs = new QTabWidget;
    page->layout()->addWidget(tabs);
    auto* sensor = new QWidget;
    QFormLayout* s = formOn(sensor);
    number(s, QT_TR_NOOP("Sensor height"), &ConfigSnapshot::SensorHeight, fields::SensorDimension,
           "SensorHeight");
    number(s, QT_TR_NOOP("Sensor width"), &ConfigSnapshot::SensorWidth, fields::SensorDimension,
           "SensorWidth");
    number(s, QT_TR_NOOP("Sensor X"), &ConfigSnapshot::SensorCoordX, fields::SensorCoord, "SensorCoordX");
    number(s, QT_TR_NOOP("Sensor Y"), &ConfigSnapshot::SensorCoordY, fields::SensorCoord, "SensorCoordY");
    choice(s, QT_TR_NOOP("Sensor shape"), &ConfigSnapshot::SensorShape,
           {QT_TR_NOOP("Square"), QT_TR_NOOP("Cylindrical")}, true, "SensorShape");
    choice(s, QT_TR_NOOP("Z zero"), &ConfigSnapshot::ZZeroType, {QT_TR_NOOP("Top Material"), QT_TR_NOOP("Machine base")},
           true, "ZZeroType");
    number(s, QT_TR_NOOP("Measuring speed"), &ConfigSnapshot::ToolMeasureSpeed, fields::ToolMeasureSpeed,
           "ToolMeasureSpeed");
    addTab(tabs, sensor, QT_TR_NOOP("Sensor"));
    auto* manual = new QWidget;
    QFormLayout* m = formOn(manual);
    choice(m, QT_TR_NOOP("Tool change"), &ConfigSnapshot::CBToolch,
           {QT_TR_NOOP("None"), QT_TR_NOOP("Manual"), QT_TR_NOOP("Automatic")}, true, "CBToolch");
    number(m, QT_TR_NOOP("Tool change X"), &ConfigSnapshot::TCXCoord, fields::TCCoord, "TCXCoord");
    number(m, QT_TR_NOOP("Tool change Y"), &ConfigSnapshot::TCYCoord, fields::TCCoord, "TCYCoord");
    number(m, QT_TR_NOOP("Tool change Z"), &ConfigSnapshot::TCZCoord, fields::TCCoord, "TCZCoord");
    addTab(tabs, manual, QT_TR_NOOP("Manual"));
    // The macro editors of the automatic change come with the macro pages.
    auto* automatic = new QWidget;
    QFormLayout* a = formOn(automatic);
    check(a, QT_TR_NOOP("Remember the tool"), &ConfigSnapshot::CBRememberTool, "CBRememberTool");
    addTab(tabs, automatic, QT_TR_NOOP("Automatic"));
    auto* modbus = new QWidget;
    QFormLayout* mb = formOn(modbus);
    check(mb, QT_TR_NOOP("Enable Modbus"), &ConfigSnapshot::EnableModbus, "EnableModbus");
    addTab(tabs, modbus, QT_TR_NOOP("Modbus"));
    return page;
}

QWidget* Fconfig::buildDigitizer() {
    QWidget* page = heading(QT_TR_NOOP("Digitizer"));
    QFormLayout* form = newForm();
    static_cast<QVBoxLayout*>(page->layout())->addLayout(form);
    number(form, QT_TR_NOOP("Probe tip radius"), &ConfigSnapshot::ProbeTipRadius, fields::ProbeTipRadius,
           "ProbeTipRadius");
    number(form, QT_TR_NOOP("Approach velocity"), &ConfigSnapshot::ApproachVelocity,
           fields::ApproachVelocity, "ApproachVelocity");
    number(form, QT_TR_NOOP("Detach velocity"), &ConfigSnapshot::DetachVelocity, fields::DetachVelocity,
           "DetachVelocity");
    ScanAccelOvr = new QSlider(Qt::Horizontal);
    ScanAccelOvr->setObjectName(QStringLiteral("ScanAccelOvr"));
    ScanAccelOvr->setRange(fields::ScanAccelOvr.minimum, fields::ScanAccelOvr.maximum);
    Laccovr = new QLabel;
    Laccovr->setObjectName(QStringLiteral("Laccovr"));
    auto* row = new QHBoxLayout;
    row->addWidget(ScanAccelOvr, 1);
    row->addWidget(Laccovr);
    form->addRow(label(QT_TR_NOOP("Acceleration override")), row);
    connect(ScanAccelOvr, &QSlider::valueChanged, this,
            [this](int v) { Laccovr->setText(QString::number(10 * v) + QStringLiteral("%")); });
    bind([this] {
             ScanAccelOvr->setValue(edits_.ScanAccelOvr);
             Laccovr->setText(QString::number(10 * edits_.ScanAccelOvr) + QStringLiteral("%"));
         },
         [this] { edits_.ScanAccelOvr = ScanAccelOvr->value(); });
    static_cast<QVBoxLayout*>(page->layout())->addStretch();
    return page;
}

QWidget* Fconfig::buildJog() {
    QWidget* page = heading(QT_TR_NOOP("JOG"));
    QFormLayout* form = newForm();
    static_cast<QVBoxLayout*>(page->layout())->addLayout(form);
    const char* speedNames[] = {"JS1", "JS2", "JS3", "JS4", "JS5"};
    const char* distNames[] = {"JD1", "JD2", "JD3", "JD4", "JD5"};
    for (int i = 0; i < 5; ++i) {
        auto* speed = new TPBNumEdit(fields::JogSpeed, nullptr);
        speed->setObjectName(QString::fromLatin1(speedNames[i]));
        auto* dist = new TPBNumEdit(fields::JogDistance, nullptr);
        dist->setObjectName(QString::fromLatin1(distNames[i]));
        auto* row = new QHBoxLayout;
        row->addWidget(label(QT_TR_NOOP("Speed")));
        row->addWidget(speed);
        row->addWidget(label(QT_TR_NOOP("Distance")));
        row->addWidget(dist);
        row->addStretch();
        form->addRow(new QLabel(QString::number(i + 1)), row);
        const auto speedMember = ConfigSnapshot::jogSpeeds()[i];
        const auto distMember = ConfigSnapshot::jogDistances()[i];
        bind([this, speed, dist, speedMember, distMember] {
                 speed->setValue(edits_.*speedMember);
                 dist->setValue(edits_.*distMember);
             },
             [this, speed, dist, speedMember, distMember] {
                 speed->commit();
                 dist->commit();
                 edits_.*speedMember = speed->value();
                 edits_.*distMember = dist->value();
             });
    }
    number(form, QT_TR_NOOP("Max jog distance"), &ConfigSnapshot::MaxJogDist, fields::MaxJogDist,
           "MaxJogDist");
    static_cast<QVBoxLayout*>(page->layout())->addStretch();
    return page;
}

QWidget* Fconfig::buildInputsOutputs() {
    QWidget* page = heading(QT_TR_NOOP("Inputs and outputs configuration"));
    auto* tabs = new QTabWidget;
    page->layout()->addWidget(tabs);

    auto* inputs = new QWidget;
    QFormLayout* in = formOn(inputs);
    const std::vector<const char*> contact = {"NO", "NC"};
    choice(in, QT_TR_NOOP("Emergency stop"), &ConfigSnapshot::EStopIT, contact, false, "EStopIT");
    choice(in, QT_TR_NOOP("Limits"), &ConfigSnapshot::LIMITIT, contact, false, "LIMITIT");
    choice(in, QT_TR_NOOP("Pause"), &ConfigSnapshot::PauseIT, contact, false, "PauseIT");
    choice(in, QT_TR_NOOP("Probe"), &ConfigSnapshot::ProbeIT, contact, false, "ProbeIT");
    // Each home switch: its contact type, and whether it also serves as a limit.
    const auto homeTypes = ConfigSnapshot::homeContactTypes();
    const auto homeLimits = ConfigSnapshot::homeIsLimit();
    for (int axis = 0; axis < kAxisCount; ++axis) {
        const std::string letter(axisNames[axis]);
        QComboBox* type = choice(nullptr, "", homeTypes[axis], contact, false,
                                 ("Home" + letter + "IT").c_str());
        auto* limit = new QCheckBox;
        limit->setObjectName(QString::fromStdString("Home" + letter + "Lim"));
        addText(QT_TR_NOOP("Is limit"), [limit](const QString& t) { limit->setText(t); });
        const auto member = homeLimits[axis];
        bind([this, limit, member] { limit->setChecked(edits_.*member); },
             [this, limit, member] { edits_.*member = limit->isChecked(); });
        auto* row = new QHBoxLayout;
        row->addWidget(type);
        row->addWidget(limit);
        row->addStretch();
        auto* caption = new QLabel;
        addText(QT_TR_NOOP("Home %1"), [caption, letter](const QString& t) {
            caption->setText(t.arg(QString::fromStdString(letter)));
        });
        in->addRow(caption, row);
    }
    addTab(tabs, inputs, QT_TR_NOOP("Inputs"));

    auto* options = new QWidget;
    QFormLayout* op = formOn(options);
    check(op, QT_TR_NOOP("Use AD0 for Feed Override"), &ConfigSnapshot::UseADFOverride, "UseADFOverride");
    addTab(tabs, options, QT_TR_NOOP("Input options"));

    auto* outputs = new QWidget;
    QFormLayout* out = formOn(outputs);
    const char* outputCaptions[kOutputFunctions] = {
        QT_TR_NOOP("Spindle CW (M3)"), QT_TR_NOOP("Spindle CCW (M4)"), QT_TR_NOOP("Mist (M7)"),  QT_TR_NOOP("Flood (M8)"),
        QT_TR_NOOP("AUX 1 (M90)"),     QT_TR_NOOP("AUX 2 (M92)"),      QT_TR_NOOP("AUX 3 (M94)"), QT_TR_NOOP("AUX 4 (M96)"),
        QT_TR_NOOP("Acceleration"),    QT_TR_NOOP("AUX 5"),            QT_TR_NOOP("AUX 6"),      QT_TR_NOOP("AUX 7"),
        QT_TR_NOOP("AUX 8")};
    for (int i = 0; i < kOutputControls; ++i) {
        const bool orient = i == kOrientSpindleOutControl;
        const std::string name = orient ? "cbOrientSpindleOut"
                                        : (i == 8 ? "CBOutAccel" : "CBOut" + std::to_string(i));
        QComboBox* combo = portChoice(orient ? nullptr : out, orient ? "" : outputCaptions[i],
                                      name.c_str());
        outputs_[i] = combo;
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, i](int item) { onOutputChoice(i, item); });
        bind([this, combo, i] { combo->setCurrentIndex(outputChoice(edits_, i)); }, [] {});
    }
    addTab(tabs, outputs, QT_TR_NOOP("Outputs"));

    auto* spindle = new QWidget;
    QFormLayout* sp = formOn(spindle);
    number(sp, QT_TR_NOOP("Max spindle speed"), &ConfigSnapshot::SpindleSpeedMax, fields::SpindleSpeedMax,
           "SpindleSpeedMax");
    sp->addRow(label(QT_TR_NOOP("Orient spindle output")), outputs_[kOrientSpindleOutControl]);
    addTab(tabs, spindle, QT_TR_NOOP("D-A Spindle"));

    auto* extra = new QWidget;
    QFormLayout* ex = formOn(extra);
    const char* inputCaptions[] = {QT_TR_NOOP("At speed input"), QT_TR_NOOP("Zero speed input"),
                                   QT_TR_NOOP("Orient spindle input"), QT_TR_NOOP("Door security input"),
                                   QT_TR_NOOP("Start input")};
    const char* inputNames[] = {"cbAtSpeedInput", "cbZeroSpeedInput", "cbOrientSpindleInput",
                                "cbDoorSecurity", "cbStartInput"};
    for (InputControl control : kInputControls) {
        const int i = static_cast<int>(control);
        QComboBox* combo = portChoice(ex, inputCaptions[i], inputNames[i]);
        inputs_[i] = combo;
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, control](int item) { onInputChoice(control, item); });
        bind([this, combo, control] { combo->setCurrentIndex(inputChoice(edits_, control)); },
             [] {});
    }
    EmulateF3F5Start = new QCheckBox;
    EmulateF3F5Start->setObjectName(QStringLiteral("EmulateF3F5Start"));
    addText(QT_TR_NOOP("Emulate F3..F5 keypad (selection from UI6..UI7)"),
            [this](const QString& t) { EmulateF3F5Start->setText(t); });
    ex->addRow(EmulateF3F5Start);
    connect(EmulateF3F5Start, &QCheckBox::clicked, this, &Fconfig::onEmulateF3F5Start);
    bind([this] { EmulateF3F5Start->setChecked(edits_.EmulateF3F5Start); }, [] {});
    check(ex, QT_TR_NOOP("Enable THC"), &ConfigSnapshot::EnableTHC, "EnableTHC");
    addTab(tabs, extra, QT_TR_NOOP("Extra input options"));
    return page;
}

} // namespace sparvel
