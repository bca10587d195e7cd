// The pages of the tool change, the digitizer, the jog and the board's inputs
// and outputs.
#include "config_window.h"

#include "ui_base/kit/num_edit.h"
#include "page_layout.h"
#include "ui/panel/input_frame.h"

#include "config/setting_fields.h"
#include "platform/qt/catalogue_translator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>
#include <tuple>

namespace sparvel {

namespace {

// A field's name made of a group's caption and the short label of its row
// ("X", "1"), which alone would name fields of other groups alike.
std::function<QString(const QString&)> followedBy(const char* row) {
    // For example, the group " Sensor machine coordinates " with row "X" gives "Sensor machine
    // coordinates X", because trimming drops the group's trailing blank before the single space is
    // added.
    return [row](const QString& group) {
        return group.trimmed() + QLatin1Char(' ') + QLatin1String(row);
    };
}

} // namespace

// Builds a mode choice above four tabs. Each number, check and choice helper binds its widget to a
// snapshot member. Controls that are hidden or disabled here are still built, so their members
// keep a binding and are loaded and stored like the rest.
QWidget* ConfigWindow::buildToolChange() {
    QWidget* page = heading(QT_TR_NOOP("Tool change"));
    QFormLayout* mode = newForm();
    static_cast<QVBoxLayout*>(page->layout())->addLayout(mode);
    // The true flag goes with item lists made only of catalogue texts. Lists of literal codes
    // below pass false and translate only their "None" item through addText.
    choice(mode, QT_TR_NOOP("Tool change"), &ConfigSnapshot::toolChangeMode,
           {QT_TR_NOOP("None"), QT_TR_NOOP("Manual"), QT_TR_NOOP("Automatic")}, true, "CBToolch");
    auto* tabs = new QTabWidget;
    page->layout()->addWidget(tabs);

    auto* sensor = new QWidget;
    QFormLayout* s = formOn(sensor);
    s->addRow(label(QT_TR_NOOP("Sensor dimensions")));
    number(s, QT_TR_NOOP("Height:"), &ConfigSnapshot::SensorHeight, fields::SensorDimension,
           "SensorHeight");
    number(s, QT_TR_NOOP("Width:"), &ConfigSnapshot::SensorWidth, fields::SensorDimension,
           "SensorWidth");
    s->addRow(label(QT_TR_NOOP("Sensor machine coordinates ")));
    // Each row's label is the bare axis letter. nameField gives the field the group caption plus
    // that letter, so the X of this group is told apart from the tool-change X.
    for (const auto& [axis, member, name] :
         {std::tuple{"X", &ConfigSnapshot::SensorCoordX, "SensorCoordX"},
          std::tuple{"Y", &ConfigSnapshot::SensorCoordY, "SensorCoordY"}}) {
        nameField(number(s, axis, member, fields::SensorCoord, name),
                  QT_TR_NOOP("Sensor machine coordinates "), followedBy(axis));
    }
    choice(s, QT_TR_NOOP("Sensor shape"), &ConfigSnapshot::SensorShape,
           {QT_TR_NOOP("Square"), QT_TR_NOOP("Cylindrical")}, true, "SensorShape");
    check(s, QT_TR_NOOP("Disable tool measurement"), &ConfigSnapshot::DisableToolMeasurement,
          "DisableToolMeasurement")
        ->setVisible(false);
    check(s, QT_TR_NOOP("Enable Carriage "), &ConfigSnapshot::EnableCarriage, "EnableCarriage");
    choice(s, QT_TR_NOOP("Z Zero"), &ConfigSnapshot::ZZeroType,
           {QT_TR_NOOP("Top Material"), QT_TR_NOOP("Machine base")}, true, "ZZeroType")
        ->setEnabled(false);
    number(s, QT_TR_NOOP("DWELL after spindle start"), &ConfigSnapshot::SpindleStartTime,
           fields::SpindleStartTime, "SpindleStartTime");
    number(s, QT_TR_NOOP("Tool measure speed"), &ConfigSnapshot::ToolMeasureSpeed,
           fields::ToolMeasureSpeed, "ToolMeasureSpeed");
    addTab(tabs, sensor, QT_TR_NOOP("Sensor"));

    auto* manual = new QWidget;
    QFormLayout* m = formOn(manual);
    m->addRow(label(QT_TR_NOOP("Tool Change Position (machine coord.)")));
    for (const auto& [axis, member, name] :
         {std::tuple{"X", &ConfigSnapshot::TCXCoord, "TCXCoord"},
          std::tuple{"Y", &ConfigSnapshot::TCYCoord, "TCYCoord"},
          std::tuple{"Z", &ConfigSnapshot::TCZCoord, "TCZCoord"}}) {
        nameField(number(m, axis, member, fields::TCCoord, name),
                  QT_TR_NOOP("Tool Change Position (machine coord.)"), followedBy(axis));
    }
    // The M codes are shown as literals. Only item 0 is a catalogue text, and it is set again
    // through addText.
    QComboBox* output =
        choice(m, QT_TR_NOOP("Activate output on M6"), &ConfigSnapshot::ManualTCOutput,
               {QT_TR_NOOP("None"), "M90", "M92", "M94", "M96"}, false, "ManualTCOutput");
    addText(QT_TR_NOOP("None"), [output](const QString& t) { output->setItemText(0, t); });
    output->setEnabled(false);
    QComboBox* wait =
        choice(m, QT_TR_NOOP("Wait spindle input"), &ConfigSnapshot::SpindleWaitInput,
               {QT_TR_NOOP("None"), "UI0", "UI1", "UI2", "UI3", "UI4", "UI5", "UI6", "UI7"}, false,
               "SpindleWaitInput");
    addText(QT_TR_NOOP("None"), [wait](const QString& t) { wait->setItemText(0, t); });
    wait->setEnabled(false);
    check(m, QT_TR_NOOP("Wait for Inactive"), &ConfigSnapshot::SpindleWaitInactive,
          "SpindleWaitInactive")
        ->setEnabled(false);
    addTab(tabs, manual, QT_TR_NOOP("Manual"));

    // The macro editors of the automatic change come with the macro pages.
    auto* automatic = new QWidget;
    QFormLayout* a = formOn(automatic);
    check(a, QT_TR_NOOP("Remember last used tool"), &ConfigSnapshot::rememberTool,
          "CBRememberTool");
    addTab(tabs, automatic, QT_TR_NOOP("Automatic"));
    auto* modbus = new QWidget;
    QFormLayout* mb = formOn(modbus);
    check(mb, QT_TR_NOOP("Enable Modbus"), &ConfigSnapshot::EnableModbus, "EnableModbus")
        ->setEnabled(false);
    addTab(tabs, modbus, QT_TR_NOOP("Modbus"));
    return page;
}

// Builds a slider with a value label beside it. The label follows every slider move through
// valueChanged. The binding loads the slider from edits_ and stores its value back. The slider's
// range comes from the field's minimum and maximum.
QSlider* ConfigWindow::trackBar(QFormLayout* form, const char* caption, int ConfigSnapshot::*member,
                           const TrackBarField& field, const char* name,
                           std::function<QString(int)> shown) {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setRange(field.minimum, field.maximum);
    slider->setMinimumWidth(200);
    auto* value = new QLabel;
    auto* row = new QHBoxLayout;
    row->addWidget(slider, 1);
    row->addWidget(value);
    form->addRow(label(caption), row);
    connect(slider, &QSlider::valueChanged, this,
            [value, shown](int v) { value->setText(shown(v)); });
    bind(
        [this, slider, value, member, shown] {
            slider->setValue(edits_.*member);
            // The label is set directly as well, because setValue emits no valueChanged when the
            // slider already holds that value, and the label would then keep its old text.
            value->setText(shown(edits_.*member));
        },
        [this, slider, member] { edits_.*member = slider->value(); });
    return slider;
}

QWidget* ConfigWindow::buildDigitizer() {
    QWidget* page = heading(QT_TR_NOOP("Digitizer"));
    QFormLayout* form = newForm();
    static_cast<QVBoxLayout*>(page->layout())->addLayout(form);
    number(form, QT_TR_NOOP("Probe tip radius"), &ConfigSnapshot::ProbeTipRadius,
           fields::ProbeTipRadius, "ProbeTipRadius");
    number(form, QT_TR_NOOP("Approach velocity"), &ConfigSnapshot::ApproachVelocity,
           fields::ApproachVelocity, "ApproachVelocity");
    number(form, QT_TR_NOOP("Detach velocity"), &ConfigSnapshot::DetachVelocity,
           fields::DetachVelocity, "DetachVelocity");
    // The slider stores steps of ten percent: a value of 7 is shown as "70%", while 7 is what
    // lands in the snapshot.
    ScanAccelOvr = trackBar(form, QT_TR_NOOP("Acceleration Override:"),
                            &ConfigSnapshot::ScanAccelOvr, fields::ScanAccelOvr, "ScanAccelOvr",
                            [](int v) { return QString::number(10 * v) + QStringLiteral("%"); });
    // The axis letters are literals, so the false flag keeps them out of the catalogue.
    choice(form, QT_TR_NOOP("Scan Axis"), &ConfigSnapshot::ScanAxis, {"X", "Y"}, false, "ScanAxis");
    static_cast<QVBoxLayout*>(page->layout())->addStretch();
    return page;
}

// Puts speeds and distances in two side-by-side columns, with the PC jog settings in a form below
// them.
QWidget* ConfigWindow::buildJog() {
    QWidget* page = heading(QT_TR_NOOP("JOG"));
    auto* columns = new QHBoxLayout;
    static_cast<QVBoxLayout*>(page->layout())->addLayout(columns);
    QFormLayout* speeds = newForm();
    QFormLayout* distances = newForm();
    columns->addLayout(speeds);
    columns->addSpacing(24);
    columns->addLayout(distances);
    columns->addStretch();
    speeds->addRow(label(QT_TR_NOOP("Jog velocity")));
    distances->addRow(label(QT_TR_NOOP("Jog distances (Keypad)")));
    const char* speedNames[] = {"JS1", "JS2", "JS3", "JS4", "JS5"};
    const char* distNames[] = {"JD1", "JD2", "JD3", "JD4", "JD5"};
    const char* numbers[] = {"1", "2", "3", "4", "5"};
    // Each row's number alone would name a speed and a distance alike.
    for (int i = 0; i < 5; ++i) {
        // The loop takes five members from jogSpeeds() and jogDistances(), so each of those lists
        // must have at least five entries.
        nameField(number(speeds, numbers[i], ConfigSnapshot::jogSpeeds()[i], fields::JogSpeed,
                         speedNames[i]),
                  QT_TR_NOOP("Jog velocity"), followedBy(numbers[i]));
        nameField(number(distances, numbers[i], ConfigSnapshot::jogDistances()[i],
                         fields::JogDistance, distNames[i]),
                  QT_TR_NOOP("Jog distances (Keypad)"), followedBy(numbers[i]));
    }
    QFormLayout* form = newForm();
    static_cast<QVBoxLayout*>(page->layout())->addLayout(form);
    number(form, QT_TR_NOOP("Max jog distance (PC)"), &ConfigSnapshot::MaxJogDist,
           fields::MaxJogDist, "MaxJogDist");
    check(form, QT_TR_NOOP("Enable PC Keyboard"), &ConfigSnapshot::cbENAPCKeyJog, "cbENAPCKeyJog");
    static_cast<QVBoxLayout*>(page->layout())->addStretch();
    return page;
}

// Shows the board's inputs against the contact types as currently chosen. A copy of edits_ takes
// the index of each contact combo found by object name. A combo that is not found leaves the
// copy's value from edits_. GetInOptions turns those types into the option words the input frame
// uses. Then each analog label shows its channel in volts.
void ConfigWindow::showBoardInputs(const InputBits& bits, const std::array<uint16_t, 4>& analog,
                              bool connected) {
    // The contact types as chosen now, saved or not.
    ConfigSnapshot chosen = edits_;
    const auto homeTypes = ConfigSnapshot::homeContactTypes();
    for (int axis = 0; axis < kAxisCount; ++axis)
        if (auto* type = findChild<QComboBox*>(QString::fromStdString(
                "Home" + std::string(axisNames[axis]) + "IT")))
            chosen.*homeTypes[axis] = type->currentIndex();
    const std::pair<const char*, int ConfigSnapshot::*> control[] = {
        {"EStopIT", &ConfigSnapshot::EStopIT},
        {"LIMITIT", &ConfigSnapshot::LIMITIT},
        {"PauseIT", &ConfigSnapshot::PauseIT},
        {"ProbeIT", &ConfigSnapshot::ProbeIT}};
    for (const auto& [name, member] : control)
        if (auto* type = findChild<QComboBox*>(QLatin1String(name)))
            chosen.*member = type->currentIndex();
    // GetInOptions fills HomeOpt and CtrlInOpt of the copy from the contact types set just above.
    GetInOptions(chosen);
    liveInputs->setInputs(bits, chosen.HomeOpt, chosen.CtrlInOpt, connected);
    // The analog array has four channels, so ADReg_ must not hold more than four labels.
    for (size_t i = 0; i < ADReg_.size(); ++i)
        ADReg_[i]->setText(QString::fromStdString(analogVolts(analog[i])));
}

void ConfigWindow::readBoardInputs() {
    const BoardInputs in = s_.board.readInputs();
    // The three bit groups go into InputBits in the order inputs, home, control.
    showBoardInputs({in.inbits, in.homebits, in.ctrlbits}, in.analog, in.connected);
}

// Builds five tabs: contact types beside the live inputs, the noise filters, the output functions,
// the spindle's analog speed, and the extra inputs. outputs_ is filled in the outputs tab before
// the extra tab reuses the orient spindle output from it.
QWidget* ConfigWindow::buildInputsOutputs() {
    QWidget* page = heading(QT_TR_NOOP("Inputs and outputs configuration"));
    auto* tabs = new QTabWidget;
    page->layout()->addWidget(tabs);

    auto* inputs = new QWidget;
    auto* inputsLayout = new QHBoxLayout(inputs);
    auto* choices = new QWidget;
    QFormLayout* in = formOn(choices);
    inputsLayout->addWidget(choices);
    const std::vector<const char*> contact = {"NO", "NC"};
    choice(in, "EMSTOP", &ConfigSnapshot::EStopIT, contact, false, "EStopIT");
    choice(in, "LIMIT", &ConfigSnapshot::LIMITIT, contact, false, "LIMITIT");
    choice(in, "PAUSE", &ConfigSnapshot::PauseIT, contact, false, "PauseIT");
    choice(in, "PROBE", &ConfigSnapshot::ProbeIT, contact, false, "ProbeIT");
    // Each home switch: its contact type, and whether it also serves as a limit.
    const auto homeTypes = ConfigSnapshot::homeContactTypes();
    const auto homeLimits = ConfigSnapshot::homeIsLimit();
    for (int axis = 0; axis < kAxisCount; ++axis) {
        const std::string letter(axisNames[axis]);
        QComboBox* type =
            choice(nullptr, "", homeTypes[axis], contact, false, ("Home" + letter + "IT").c_str());
        auto* limit = new QCheckBox;
        limit->setObjectName(QString::fromStdString("Home" + letter + "Lim"));
        addText(QT_TR_NOOP("Is limit"), [limit](const QString& t) { limit->setText(t); });
        const auto member = homeLimits[axis];
        // The limit box is bound by hand because it sits in a shared row instead of a form row of
        // its own.
        bind([this, limit, member] { limit->setChecked(edits_.*member); },
             [this, limit, member] { edits_.*member = limit->isChecked(); });
        auto* row = new QHBoxLayout;
        row->addWidget(type);
        row->addWidget(limit);
        row->addStretch();
        in->addRow(new QLabel(QString::fromStdString("HOME " + letter)), row);
    }
    // The inputs as the board reads them, beside the choices that name them.
    auto* live = new QVBoxLayout;
    liveInputs = new InputFrame;
    liveInputs->setObjectName(QStringLiteral("Frame11"));
    live->addWidget(liveInputs);
    auto* analog = new QFormLayout;
    for (size_t i = 0; i < ADReg_.size(); ++i) {
        // Shows the text for a reading of 0 until the first readBoardInputs call.
        ADReg_[i] = new QLabel(QString::fromStdString(analogVolts(0)));
        ADReg_[i]->setObjectName(QStringLiteral("ADReg%1").arg(i));
        analog->addRow(new QLabel(QStringLiteral("AD%1").arg(i)), ADReg_[i]);
    }
    live->addLayout(analog);
    live->addStretch();
    inputsLayout->addLayout(live);
    inputsLayout->addStretch();
    addTab(tabs, inputs, QT_TR_NOOP("Inputs"));

    auto* options = new QWidget;
    QFormLayout* op = formOn(options);
    // Sixteen items in steps of four: the shown value is four times the item's index, so index 3
    // reads "12".
    const std::vector<const char*> filterItems = {"0",  "4",  "8",  "12", "16", "20", "24", "28",
                                                  "32", "36", "40", "44", "48", "52", "56", "60"};
    const std::pair<const char*, int ConfigSnapshot::*> filters[] = {
        {"CBCTrlFilter", &ConfigSnapshot::controlFilterStep},
        {"CBHomeFilter", &ConfigSnapshot::homeFilterStep},
        {"CBUserFilter", &ConfigSnapshot::userFilterStep}};
    const char* filterGroups[] = {QT_TR_NOOP("Control inputs"), QT_TR_NOOP("Home switches"),
                                  QT_TR_NOOP("User inputs")};
    op->addRow(label(QT_TR_NOOP("Noise filter")));
    for (int i = 0; i < 3; ++i) {
        choice(op, filterGroups[i], filters[i].second, filterItems, false, filters[i].first);
    }
    check(op, QT_TR_NOOP("Use AD0 for Feed Override"), &ConfigSnapshot::UseADFOverride,
          "UseADFOverride");
    addTab(tabs, options, QT_TR_NOOP("Input options"));

    auto* outputs = new QWidget;
    QFormLayout* out = formOn(outputs);
    // Each function by its on and off codes.
    const char* outputCaptions[kOutputFunctions] = {
        "M3 / M5",     "M4 / M5",     "M7 / M9",    "M8 / M9", "M90 / M91",
        "M92 / M93",   "M94 / M95",   "M96 / M97",  nullptr,   "M200 / M201",
        "M202 / M203", "M204 / M205", "M206 / M207"};
    for (int i = 0; i < kOutputControls; ++i) {
        const bool orient = i == kOrientSpindleOutControl;
        const std::string name =
            orient ? "cbOrientSpindleOut" : (i == 8 ? "CBOutAccel" : "CBOut" + std::to_string(i));
        QComboBox* combo = portChoice(nullptr, "", name.c_str());
        outputs_[i] = combo;
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, i](int item) { onOutputChoice(i, item); });
        // The store step is empty because onOutputChoice handles each change as it happens. The
        // binding only loads the combo from edits_.
        bind([this, combo, i] { combo->setCurrentIndex(outputChoice(edits_, i)); }, [] {});
        if (orient) {
            // The orient spindle output is left out of this tab before its caption is looked up.
            // The extra-inputs tab places it in its own row.
            continue;
        }
        if (outputCaptions[i]) {
            out->addRow(new QLabel(QString::fromLatin1(outputCaptions[i])), combo);
        } else {
            out->addRow(label(QT_TR_NOOP("Acceleration")), combo);
        }
    }
    addTab(tabs, outputs, QT_TR_NOOP("Outputs"));

    auto* spindle = new QWidget;
    QFormLayout* sp = formOn(spindle);
    number(sp, QT_TR_NOOP("Spindle max speed:"), &ConfigSnapshot::SpindleSpeedMax,
           fields::SpindleSpeedMax, "SpindleSpeedMax");
    addTab(tabs, spindle, QT_TR_NOOP("D-A Spindle"));

    auto* extra = new QWidget;
    QFormLayout* ex = formOn(extra);
    // The empty caption belongs to the orient spindle input, whose row is built by hand below.
    const char* inputCaptions[] = {QT_TR_NOOP("At Speed input"), QT_TR_NOOP("Zero speed input"), "",
                                   QT_TR_NOOP("Door Security inp.:"), QT_TR_NOOP("Start input:")};
    const char* inputNames[] = {"cbAtSpeedInput", "cbZeroSpeedInput", "cbOrientSpindleInput",
                                "cbDoorSecurity", "cbStartInput"};
    // Both arrays are indexed by the control's numeric value, so kInputControls must stay within
    // their five entries.
    for (InputControl control : kInputControls) {
        const int i = static_cast<int>(control);
        const bool orient = control == InputControl::OrientSpindle;
        // A null form leaves the orient combo unplaced, so it can share a row with its output.
        QComboBox* combo = portChoice(orient ? nullptr : ex, inputCaptions[i], inputNames[i]);
        inputs_[i] = combo;
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, control](int item) { onInputChoice(control, item); });
        bind([this, combo, control] { combo->setCurrentIndex(inputChoice(edits_, control)); },
             [] {});
        if (orient) {
            // "Orient spindle control": its output and its input side by side.
            auto* row = new QHBoxLayout;
            row->addWidget(label(QT_TR_NOOP("Output")));
            // The output combo was made in the outputs loop above. Building the extra tab before
            // it would place a null widget here.
            row->addWidget(outputs_[kOrientSpindleOutControl]);
            row->addWidget(label(QT_TR_NOOP("Input")));
            row->addWidget(combo);
            row->addStretch();
            ex->addRow(label(QT_TR_NOOP("Orient spindle control")), row);
        }
    }
    // The check box is a member, and clicks go to onEmulateF3F5Start. Its binding only loads it,
    // so the click handler decides what reaches the settings.
    EmulateF3F5Start = new QCheckBox;
    EmulateF3F5Start->setObjectName(QStringLiteral("EmulateF3F5Start"));
    addText(QT_TR_NOOP("Emulate F3..F5 keypad (selection from UI6..UI7)"),
            [this](const QString& t) { EmulateF3F5Start->setText(t); });
    ex->addRow(EmulateF3F5Start);
    connect(EmulateF3F5Start, &QCheckBox::clicked, this, &ConfigWindow::onEmulateF3F5Start);
    bind([this] { EmulateF3F5Start->setChecked(edits_.EmulateF3F5Start); }, [] {});
    check(ex, QT_TR_NOOP("Enable THC"), &ConfigSnapshot::EnableTHC, "EnableTHC");
    number(ex, QT_TR_NOOP("Max Z Velocity"), &ConfigSnapshot::THCZMaxVel, fields::THCZMaxVel,
           "THCZMaxVel");
    // Unlike the scan override, the Z acceleration is shown as the raw slider value.
    trackBar(ex, QT_TR_NOOP("Acceleration Z"), &ConfigSnapshot::THCAccel, fields::THCAccel,
             "THCAccel", [](int v) { return QString::number(v); });
    addTab(tabs, extra, QT_TR_NOOP("Extra input options"));
    return page;
}

} // namespace sparvel
