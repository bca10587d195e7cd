#include "ui/dialogs/maintenance_window.h"

#include "platform/ini_file.h"
#include "platform/numbers.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/num_edit.h"
#include "ui/kit/widget_style.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace sparvel {
namespace {

constexpr char kAxisLetters[] = "XYZABC";
// The largest limit the operator may type: beyond any machine's life.
constexpr double kLargestLimit = 1e9;
// A partial value within its limit, and one above it.
const QString kWithinLimitStyle = QStringLiteral("background-color: #00FF00;");
const QString kOverLimitStyle = QStringLiteral("background-color: #FF0000;");

// A day count from 30 December 1899 in the system's short date form.
QString shortDate(double dayCount) {
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(dayCount)));
    return QLocale().toString(date, QLocale::ShortFormat);
}

QLabel* valueText(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(100);
    label->setMargin(2);
    return label;
}

// The object names of the counters' texts: the hours, the works, then one
// row per axis.
QString counterPrefix(int counter) {
    if (counter == kCounterHours)
        return QStringLiteral("Ore");
    if (counter == kCounterWorks)
        return QStringLiteral("Lavori");
    return QString(QChar(kAxisLetters[counter - kCounterAxisX]));
}

} // namespace

// --- the comment of a reset -------------------------------------------------------------------

TFZeroPartial::TFZeroPartial(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FZeroPartial"));
    Label1 = new QLabel(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(255);
    Label2 = new QLabel(this);
    okButton_ = new QPushButton(this);
    cancelButton_ = new QPushButton(this);
    okButton_->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addWidget(Label2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    layout->addLayout(buttons);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    retranslateUi();
    resize(380, 140);
}

void TFZeroPartial::retranslateUi() {
    setWindowTitle(tr("Reset partial counter"));
    Label1->setText(tr("Comment:"));
    Label2->setText(tr("This will reset the counter and add an history item."));
    okButton_->setText(tr("OK"));
    cancelButton_->setText(tr("Cancel"));
}

void TFZeroPartial::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

// --- the window ----------------------------------------------------------------------------

TFMaintenance::TFMaintenance(TMaintenanceCounters& counters, DialogService& dialogs,
                             QWidget* parent)
    : QDialog(parent), counters_(counters), dialogs_(dialogs) {
    setObjectName(QStringLiteral("FMaintenance"));
    askResetComment = [this]() -> std::optional<QString> {
        TFZeroPartial ask(this);
        ask.Edit1->clear();
        if (ask.exec() != QDialog::Accepted)
            return std::nullopt;
        return ask.Edit1->text();
    };
    build();
    retranslateUi();
    UpdateMaintenance();
    UpdateHistory();
}

TFMaintenance::~TFMaintenance() = default;

void TFMaintenance::build() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    countersPage_ = new QWidget;
    historyPage_ = new QWidget;
    PageControl1->addTab(countersPage_, QString());
    PageControl1->addTab(historyPage_, QString());

    hoursBox_ = new QGroupBox(countersPage_);
    worksBox_ = new QGroupBox(countersPage_);
    axesBox_ = new QGroupBox(countersPage_);
    auto* pageLayout = new QVBoxLayout(countersPage_);
    auto* top = new QHBoxLayout;
    top->addWidget(hoursBox_);
    top->addWidget(worksBox_);
    pageLayout->addLayout(top);
    pageLayout->addWidget(axesBox_);
    pageLayout->addStretch(1);

    size_t header = 0;
    auto addHeaders = [this, &header](QGridLayout* grid) {
        for (int c = 0; c < 4; ++c) {
            auto* label = new QLabel(grid->parentWidget());
            label->setAlignment(Qt::AlignCenter);
            grid->addWidget(label, 0, c + 1);
            headers_[header++] = label;
        }
    };
    auto addCounter = [this](QGroupBox* box, QGridLayout* grid, int counter, int row) {
        CounterTexts& t = texts_[static_cast<size_t>(counter)];
        const QString prefix = counterPrefix(counter);
        t.group = box;
        t.part = valueText(box, prefix + QStringLiteral("Partial"));
        t.total = valueText(box, prefix + QStringLiteral("Total"));
        t.limit = valueText(box, prefix + QStringLiteral("Limit"));
        t.limit->setCursor(Qt::PointingHandCursor);
        t.limit->installEventFilter(this);
        t.last = valueText(box, prefix + QStringLiteral("Last"));
        t.reset = new QPushButton(box);
        t.reset->setObjectName(QStringLiteral("Zero") + prefix);
        t.reset->setAutoDefault(false);
        grid->addWidget(t.part, row, 1);
        grid->addWidget(t.total, row, 2);
        grid->addWidget(t.limit, row, 3);
        grid->addWidget(t.last, row, 4);
        grid->addWidget(t.reset, row, 5);
        connect(t.reset, &QPushButton::clicked, this, [this, counter] { ZeroOreClick(counter); });
    };
    auto* hours = new QGridLayout(hoursBox_);
    addHeaders(hours);
    addCounter(hoursBox_, hours, kCounterHours, 1);
    auto* works = new QGridLayout(worksBox_);
    addHeaders(works);
    addCounter(worksBox_, works, kCounterWorks, 1);
    auto* axes = new QGridLayout(axesBox_);
    addHeaders(axes);
    for (int a = 0; a < 6; ++a) {
        axisNames_[static_cast<size_t>(a)] = new QLabel(QString(QChar(kAxisLetters[a])), axesBox_);
        axes->addWidget(axisNames_[static_cast<size_t>(a)], a + 1, 0);
        addCounter(axesBox_, axes, kCounterAxisX + a, a + 1);
    }

    PBNumEdit1 = new TPBNumEdit(countersPage_);
    PBNumEdit1->setObjectName(QStringLiteral("PBNumEdit1"));
    PBNumEdit1->setCaption(tr("Limit")); // with its counter's name once one is edited
    PBNumEdit1->hide();
    PBNumEdit1->installEventFilter(this);
    editHint_ = new QLabel(countersPage_);
    pageLayout->addWidget(editHint_);
    editHint_->hide();

    ListView1 = new QTreeWidget(historyPage_);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setColumnCount(4);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->header()->setStretchLastSection(true);
    DeleteHistory = new QAction(this);
    DeleteHistory->setObjectName(QStringLiteral("DeleteHistory"));
    ClearHistory = new QAction(this);
    ClearHistory->setObjectName(QStringLiteral("ClearHistory"));
    connect(DeleteHistory, &QAction::triggered, this, [this] { DeleteHistoryExecute(); });
    connect(ClearHistory, &QAction::triggered, this, [this] { ClearHistoryExecute(); });
    deleteButton_ = new QPushButton(historyPage_);
    clearButton_ = new QPushButton(historyPage_);
    deleteButton_->setAutoDefault(false);
    clearButton_->setAutoDefault(false);
    connect(deleteButton_, &QPushButton::clicked, DeleteHistory, &QAction::trigger);
    connect(clearButton_, &QPushButton::clicked, ClearHistory, &QAction::trigger);
    connect(DeleteHistory, &QAction::changed, this,
            [this] { deleteButton_->setEnabled(DeleteHistory->isEnabled()); });
    connect(ClearHistory, &QAction::changed, this,
            [this] { clearButton_->setEnabled(ClearHistory->isEnabled()); });
    auto* historyLayout = new QVBoxLayout(historyPage_);
    historyLayout->addWidget(ListView1, 1);
    auto* historyButtons = new QHBoxLayout;
    historyButtons->addWidget(deleteButton_);
    historyButtons->addWidget(clearButton_);
    historyButtons->addStretch(1);
    historyLayout->addLayout(historyButtons);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { ActionList1Update(); });

    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    layout->addLayout(bottom);
    resize(760, 470);
}

void TFMaintenance::retranslateUi() {
    setWindowTitle(tr("Maintenance"));
    PageControl1->setTabText(0, tr("Counters"));
    PageControl1->setTabText(1, tr("History"));
    hoursBox_->setTitle(tr("Working hours"));
    worksBox_->setTitle(tr("Works"));
    axesBox_->setTitle(tr("Axes travel"));
    for (size_t i = 0; i < headers_.size(); ++i) {
        const QString texts[] = {tr("Partial"), tr("Total"), tr("Limit"), tr("Last reset")};
        headers_[i]->setText(texts[i % 4]);
    }
    for (CounterTexts& t : texts_)
        t.reset->setText(tr("Reset"));
    editHint_->setText(tr("Press Enter to confirm  ESC to quit"));
    ListView1->setHeaderLabels({tr("Date"), tr("Type"), tr("Total"), tr("Comment")});
    DeleteHistory->setText(tr("Delete"));
    ClearHistory->setText(tr("Clear history"));
    deleteButton_->setText(DeleteHistory->text());
    clearButton_->setText(ClearHistory->text());
    Button1->setText(tr("Close"));
    UpdateHistory();
}

void TFMaintenance::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TFMaintenance::showEvent(QShowEvent* event) {
    UpdateMaintenance();
    ActionList1Update();
    QDialog::showEvent(event);
}

void TFMaintenance::done(int result) {
    hideLimitEdit();
    writing([this] { counters_.WriteIni(); });
    QDialog::done(result);
}

bool TFMaintenance::writing(const std::function<void()>& change) {
    try {
        change();
        return true;
    } catch (const IniWriteError& e) {
        dialogs_.warning(tr("Maintenance"), QString::fromStdString(e.what()));
        return false;
    }
}

void TFMaintenance::UpdateMaintenance() {
    const auto records = counters_.records();
    const double hoursPartial = records[kCounterHours].Partial;
    const auto over = counters_.SetColors();
    for (int i = 0; i < kMaintenanceCounterCount; ++i) {
        const TMaintenanceRecord& r = records[static_cast<size_t>(i)];
        CounterTexts& t = texts_[static_cast<size_t>(i)];
        const int decimals = maintenanceDecimals(i, hoursPartial);
        t.part->setText(QString::fromStdString(formatFixed(r.Partial, decimals)));
        t.total->setText(QString::fromStdString(formatFixed(r.Total, decimals)));
        t.limit->setText(QString::fromStdString(formatFixed(r.Limit, decimals)));
        t.last->setText(r.LastDate == 0 ? QStringLiteral("-- -- --") : shortDate(r.LastDate));
        setStyleOnChange(*t.part, over[static_cast<size_t>(i)] ? kOverLimitStyle : kWithinLimitStyle);
    }
}

void TFMaintenance::UpdateHistory() {
    if (!ListView1)
        return;
    ListView1->clear();
    for (const THistoryEntry& e : counters_.HistoryData()) {
        const THistory& h = e.data;
        const bool known = h.mntnt >= 0 && h.mntnt < kMaintenanceCounterCount;
        auto* item = new QTreeWidgetItem(ListView1);
        item->setText(0, shortDate(h.Date));
        item->setText(1, known ? tr(MaintenType[static_cast<size_t>(h.mntnt)]) : QString());
        item->setText(2, QString::fromStdString(formatFixed(h.value, 1)));
        item->setText(3, QString::fromStdString(h.comment));
    }
    ActionList1Update();
}

void TFMaintenance::ActionList1Update() {
    const bool enabled =
        PageControl1->currentWidget() == historyPage_ && ListView1->topLevelItemCount() > 0;
    DeleteHistory->setEnabled(enabled);
    ClearHistory->setEnabled(enabled);
}

void TFMaintenance::ZeroOreClick(int counter) {
    if (counter < 0 || counter >= kMaintenanceCounterCount)
        return;
    const std::optional<QString> comment = askResetComment();
    if (!comment)
        return;
    writing([&] { counters_.resetPartial(counter, comment->left(255).toStdString()); });
    UpdateMaintenance();
    UpdateHistory();
}

void TFMaintenance::OreLimitClick(int counter) {
    if (counter < 0 || counter >= kMaintenanceCounterCount)
        return;
    CurrentEdited = counter;
    const CounterTexts& t = texts_[static_cast<size_t>(counter)];
    const QRect at(t.limit->mapTo(countersPage_, QPoint(0, 0)), t.limit->size());
    const double hoursPartial = counters_.record(kCounterHours).Partial;
    PBNumEdit1->setGeometry(at);
    // A limit lies above zero, shown with the counter's decimals.
    const int decimals = maintenanceDecimals(counter, hoursPartial);
    PBNumEdit1->setField(NumberField{decimals, std::pow(10.0, -decimals), kLargestLimit});
    QString name = t.group->title();
    if (counter >= kCounterAxisX)
        name += QLatin1Char(' ') + QChar(kAxisLetters[counter - kCounterAxisX]);
    PBNumEdit1->setCaption(name + QLatin1Char(' ') + tr("Limit"));
    PBNumEdit1->setValue(counters_.record(counter).Limit);
    PBNumEdit1->show();
    PBNumEdit1->raise();
    PBNumEdit1->selectAll();
    PBNumEdit1->setFocus();
    editHint_->show();
}

void TFMaintenance::hideLimitEdit() {
    PBNumEdit1->hide();
    editHint_->hide();
    CurrentEdited = -1;
}

bool TFMaintenance::PBNumEdit1KeyDown(int key) {
    if (key == Qt::Key_Escape) {
        hideLimitEdit();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (!PBNumEdit1->commit()) {
        // The edit stays for the operator to correct, and says why.
        PBNumEdit1->showRefusal();
        return true;
    }
    const double value = PBNumEdit1->value();
    const int counter = CurrentEdited;
    hideLimitEdit();
    writing([&] { counters_.setLimit(counter, value); });
    UpdateMaintenance();
    return true;
}

bool TFMaintenance::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PBNumEdit1 && event->type() == QEvent::KeyPress)
        return PBNumEdit1KeyDown(static_cast<QKeyEvent*>(event)->key());
    if (event->type() == QEvent::MouseButtonPress)
        for (int i = 0; i < kMaintenanceCounterCount; ++i)
            if (watched == texts_[static_cast<size_t>(i)].limit) {
                OreLimitClick(i);
                return true;
            }
    return QDialog::eventFilter(watched, event);
}

void TFMaintenance::DeleteHistoryExecute() {
    const QModelIndex selected = ListView1->currentIndex();
    // With no row selected there is nothing to delete, and nothing to ask.
    if (!selected.isValid() || ListView1->selectedItems().isEmpty())
        return;
    if (!dialogs_.askYesNo(DialogService::Icon::Information, tr("Delete history item"),
                           tr("Do you want to delete this item?")))
        return;
    writing([&] { counters_.DeleteHistItem(selected.row()); });
    UpdateHistory();
}

void TFMaintenance::ClearHistoryExecute() {
    if (!dialogs_.askYesNo(DialogService::Icon::Warning, tr("Clear history"),
                           tr("Do you want to clear all history items?")))
        return;
    writing([this] { counters_.ClearHistoryData(); });
    UpdateHistory();
}

} // namespace sparvel
