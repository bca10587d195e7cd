/*
 * Shows the counters of TMaintenanceCounters on a Counters page and their reset history on a
 * History page, and turns the operator's clicks into changes of that object. build makes one row
 * of labels and a reset button per counter, kept in texts_ at the counter's number.
 * UpdateMaintenance and UpdateHistory rewrite the labels and the list from the counters object
 * after each change and on each show. A click on a limit label opens one shared number edit over
 * it, and Enter saves the limit. Every change that writes the file goes through writing, and
 * closing writes the file once more.
 */
#include "ui/dialogs/maintenance_window.h"

#include "platform/ini_file.h"
#include "platform/numbers.h"
#include "ui_base/kit/dialog_service.h"
#include "ui_base/kit/num_edit.h"
#include "ui_base/kit/widget_style.h"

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

// Indexed by counter - kCounterAxisX for object names and captions, and by 0..5 for the six axis
// rows that build creates.
constexpr char kAxisLetters[] = "XYZABC";
// The largest limit the operator may type: beyond any machine's life.
constexpr double kLargestLimit = 1e9;
// A partial value within its limit, and one above it.
const QString kWithinLimitStyle = QStringLiteral("background-color: #00FF00;");
// Set on each partial value by UpdateMaintenance from the over-limit flags that SetColors returns.
const QString kOverLimitStyle = QStringLiteral("background-color: #FF0000;");

// A day count from 30 December 1899 in the system's short date form.
QString shortDate(double dayCount) {
    // The floor drops the time of day a fraction carries: 2.75 becomes day 2, two days after the
    // base day.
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
    // Any other counter is taken as an axis: the X axis gives "X", so its labels are named
    // "XPartial", "XTotal", "XLimit", "XLast" and its button "ZeroX".
    if (counter == kCounterHours)
        return QStringLiteral("Ore");
    if (counter == kCounterWorks)
        return QStringLiteral("Lavori");
    return QString(QChar(kAxisLetters[counter - kCounterAxisX]));
}

} // namespace

// --- the comment of a reset -------------------------------------------------------------------

PartialResetDialog::PartialResetDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FZeroPartial"));
    promptLabel = new QLabel(this);
    commentEdit = new QLineEdit(this);
    commentEdit->setObjectName(QStringLiteral("Edit1"));
    // ZeroOreClick cuts the comment to 255 again, since askResetComment may be replaced.
    commentEdit->setMaxLength(255);
    resetNote = new QLabel(this);
    okButton_ = new QPushButton(this);
    cancelButton_ = new QPushButton(this);
    okButton_->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(promptLabel);
    layout->addWidget(commentEdit);
    layout->addWidget(resetNote);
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

void PartialResetDialog::retranslateUi() {
    setWindowTitle(tr("Reset partial counter"));
    promptLabel->setText(tr("Comment:"));
    resetNote->setText(tr("This will reset the counter and add an history item."));
    okButton_->setText(tr("OK"));
    cancelButton_->setText(tr("Cancel"));
}

void PartialResetDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

// --- the window ----------------------------------------------------------------------------

MaintenanceWindow::MaintenanceWindow(TMaintenanceCounters& counters, DialogService& dialogs,
                             QWidget* parent)
    : QDialog(parent), counters_(counters), dialogs_(dialogs) {
    setObjectName(QStringLiteral("FMaintenance"));
    // The default answer uses a fresh modal dialog per reset with an empty comment; Cancel or
    // closing gives nullopt, and ZeroOreClick then changes nothing.
    askResetComment = [this]() -> std::optional<QString> {
        PartialResetDialog ask(this);
        ask.commentEdit->clear();
        if (ask.exec() != QDialog::Accepted)
            return std::nullopt;
        return ask.commentEdit->text();
    };
    // build must run first: retranslateUi and both updates dereference the widgets it creates.
    build();
    retranslateUi();
    UpdateMaintenance();
    UpdateHistory();
}

MaintenanceWindow::~MaintenanceWindow() = default;

void MaintenanceWindow::build() {
    pageTabs = new QTabWidget(this);
    pageTabs->setObjectName(QStringLiteral("PageControl1"));
    countersPage_ = new QWidget;
    historyPage_ = new QWidget;
    pageTabs->addTab(countersPage_, QString());
    pageTabs->addTab(historyPage_, QString());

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
    // headers_ holds 12 labels, four for each of the three grids. header keeps counting across
    // calls, so retranslateUi picks each text with index % 4. Headers sit in columns 1 to 4; the
    // reset button's column 5 has none.
    auto addHeaders = [this, &header](QGridLayout* grid) {
        for (int c = 0; c < 4; ++c) {
            auto* label = new QLabel(grid->parentWidget());
            label->setAlignment(Qt::AlignCenter);
            grid->addWidget(label, 0, c + 1);
            headers_[header++] = label;
        }
    };
    // Fills texts_ at the counter's own index, so texts_[i] matches records()[i]. A mouse press on
    // the limit label reaches eventFilter and opens the limit edit.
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
        // counter is captured by value, so each button resets its own counter.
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
    // Axis rows start at 1 under the headers, with the letter in column 0; the hours and works
    // grids leave column 0 empty.
    for (int a = 0; a < 6; ++a) {
        axisNames_[static_cast<size_t>(a)] = new QLabel(QString(QChar(kAxisLetters[a])), axesBox_);
        axes->addWidget(axisNames_[static_cast<size_t>(a)], a + 1, 0);
        addCounter(axesBox_, axes, kCounterAxisX + a, a + 1);
    }

    // One edit serves every limit. It lies outside any layout, and OreLimitClick moves it over the
    // clicked label in countersPage_ coordinates.
    limitField = new TPBNumEdit(countersPage_);
    limitField->setObjectName(QStringLiteral("PBNumEdit1"));
    limitField->setCaption(tr("Limit")); // with its counter's name once one is edited
    limitField->hide();
    limitField->installEventFilter(this);
    editHint_ = new QLabel(countersPage_);
    pageLayout->addWidget(editHint_);
    editHint_->hide();

    historyView = new QTreeWidget(historyPage_);
    historyView->setObjectName(QStringLiteral("ListView1"));
    historyView->setRootIsDecorated(false);
    historyView->setColumnCount(4);
    historyView->setSelectionMode(QAbstractItemView::SingleSelection);
    historyView->header()->setStretchLastSection(true);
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
    // The buttons only trigger the actions and follow their enabled state through changed, so
    // enabling an action switches both.
    connect(deleteButton_, &QPushButton::clicked, DeleteHistory, &QAction::trigger);
    connect(clearButton_, &QPushButton::clicked, ClearHistory, &QAction::trigger);
    connect(DeleteHistory, &QAction::changed, this,
            [this] { deleteButton_->setEnabled(DeleteHistory->isEnabled()); });
    connect(ClearHistory, &QAction::changed, this,
            [this] { clearButton_->setEnabled(ClearHistory->isEnabled()); });
    auto* historyLayout = new QVBoxLayout(historyPage_);
    historyLayout->addWidget(historyView, 1);
    auto* historyButtons = new QHBoxLayout;
    historyButtons->addWidget(deleteButton_);
    historyButtons->addWidget(clearButton_);
    historyButtons->addStretch(1);
    historyLayout->addLayout(historyButtons);
    // The actions are enabled only on the History page, so switching tabs recomputes them.
    connect(pageTabs, &QTabWidget::currentChanged, this, [this] { updateActions(); });

    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("Button1"));
    closeButton->setAutoDefault(false);
    // Close goes through accept and so through done, which saves the file.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pageTabs, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(closeButton);
    layout->addLayout(bottom);
    resize(760, 470);
}

void MaintenanceWindow::retranslateUi() {
    setWindowTitle(tr("Maintenance"));
    pageTabs->setTabText(0, tr("Counters"));
    pageTabs->setTabText(1, tr("History"));
    hoursBox_->setTitle(tr("Working hours"));
    worksBox_->setTitle(tr("Works"));
    axesBox_->setTitle(tr("Axes travel"));
    // With i % 4, labels 0, 4 and 8 read Partial, labels 1, 5 and 9 read Total, and so on.
    for (size_t i = 0; i < headers_.size(); ++i) {
        const QString texts[] = {tr("Partial"), tr("Total"), tr("Limit"), tr("Last reset")};
        headers_[i]->setText(texts[i % 4]);
    }
    for (CounterTexts& t : texts_)
        t.reset->setText(tr("Reset"));
    editHint_->setText(tr("Press Enter to confirm  ESC to quit"));
    historyView->setHeaderLabels({tr("Date"), tr("Type"), tr("Total"), tr("Comment")});
    DeleteHistory->setText(tr("Delete"));
    ClearHistory->setText(tr("Clear history"));
    deleteButton_->setText(DeleteHistory->text());
    clearButton_->setText(ClearHistory->text());
    closeButton->setText(tr("Close"));
    // The Type column holds text translated when the list is filled, so the list is rebuilt in the
    // new language.
    UpdateHistory();
}

void MaintenanceWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void MaintenanceWindow::showEvent(QShowEvent* event) {
    // The counters are fed from elsewhere while the window is hidden, so each show reads them
    // afresh.
    UpdateMaintenance();
    updateActions();
    QDialog::showEvent(event);
}

void MaintenanceWindow::done(int result) {
    // A limit being edited but not confirmed is dropped, not saved.
    hideLimitEdit();
    // A failed write is reported, yet the window still closes.
    writing([this] { counters_.writeFile(); });
    QDialog::done(result);
}

bool MaintenanceWindow::writing(const std::function<void()>& change) {
    try {
        change();
        return true;
    } catch (const IniWriteError& e) {
        dialogs_.warning(tr("Maintenance"), QString::fromStdString(e.what()));
        return false;
    }
}

void MaintenanceWindow::UpdateMaintenance() {
    // One copy of all records is read. The hours' partial value is taken from that copy because
    // every counter's decimals depend on it through maintenanceDecimals.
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
        // A zero day count means the counter was never reset.
        t.last->setText(r.LastDate == 0 ? QStringLiteral("-- -- --") : shortDate(r.LastDate));
        setStyleOnChange(*t.part, over[static_cast<size_t>(i)] ? kOverLimitStyle : kWithinLimitStyle);
    }
}

void MaintenanceWindow::UpdateHistory() {
    if (!historyView)
        return;
    historyView->clear();
    for (const THistoryEntry& e : counters_.HistoryData()) {
        const THistory& h = e.data;
        // A type number outside the counters gives an empty Type cell instead of reading past
        // MaintenType.
        const bool known = h.mntnt >= 0 && h.mntnt < kMaintenanceCounterCount;
        // Rows are added in HistoryData order, one per entry, so a row number is the entry's
        // index; DeleteHistoryExecute relies on this.
        auto* item = new QTreeWidgetItem(historyView);
        item->setText(0, shortDate(h.Date));
        item->setText(1, known ? tr(MaintenType[static_cast<size_t>(h.mntnt)]) : QString());
        item->setText(2, QString::fromStdString(formatFixed(h.value, 1)));
        item->setText(3, QString::fromStdString(h.comment));
    }
    updateActions();
}

void MaintenanceWindow::updateActions() {
    const bool enabled =
        pageTabs->currentWidget() == historyPage_ && historyView->topLevelItemCount() > 0;
    DeleteHistory->setEnabled(enabled);
    ClearHistory->setEnabled(enabled);
}

void MaintenanceWindow::ZeroOreClick(int counter) {
    if (counter < 0 || counter >= kMaintenanceCounterCount)
        return;
    const std::optional<QString> comment = askResetComment();
    if (!comment)
        return;
    // The comment is cut to 255 characters. Both views are refreshed even when the write failed
    // and was reported.
    writing([&] { counters_.resetPartial(counter, comment->left(255).toStdString()); });
    UpdateMaintenance();
    UpdateHistory();
}

void MaintenanceWindow::OreLimitClick(int counter) {
    if (counter < 0 || counter >= kMaintenanceCounterCount)
        return;
    // Remembered for Enter, since the edit itself does not know its counter.
    CurrentEdited = counter;
    const CounterTexts& t = texts_[static_cast<size_t>(counter)];
    // The label's rectangle in the coordinates of countersPage_, the parent of limitField, so the
    // edit covers the label exactly.
    const QRect at(t.limit->mapTo(countersPage_, QPoint(0, 0)), t.limit->size());
    const double hoursPartial = counters_.record(kCounterHours).Partial;
    limitField->setGeometry(at);
    // A limit lies above zero, shown with the counter's decimals.
    const int decimals = maintenanceDecimals(counter, hoursPartial);
    // With 2 decimals the lowest limit is 10^-2 = 0.01; the highest is kLargestLimit.
    limitField->setField(NumberField{decimals, std::pow(10.0, -decimals), kLargestLimit});
    QString name = t.group->title();
    // The axis counters share one group title, so the axis letter is added, as in "Axes travel X
    // Limit".
    if (counter >= kCounterAxisX)
        name += QLatin1Char(' ') + QChar(kAxisLetters[counter - kCounterAxisX]);
    limitField->setCaption(name + QLatin1Char(' ') + tr("Limit"));
    limitField->setValue(counters_.record(counter).Limit);
    limitField->show();
    limitField->raise();
    limitField->selectAll();
    limitField->setFocus();
    editHint_->show();
}

void MaintenanceWindow::hideLimitEdit() {
    limitField->hide();
    editHint_->hide();
    CurrentEdited = -1;
}

bool MaintenanceWindow::limitFieldKeyDown(int key) {
    if (key == Qt::Key_Escape) {
        hideLimitEdit();
        return true;
    }
    // Other keys return false and reach the edit as usual.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (!limitField->commit()) {
        // The edit stays for the operator to correct, and says why.
        limitField->showRefusal();
        return true;
    }
    const double value = limitField->value();
    // The value and the counter are read before hideLimitEdit, which resets CurrentEdited to -1.
    const int counter = CurrentEdited;
    hideLimitEdit();
    writing([&] { counters_.setLimit(counter, value); });
    // A new limit can change a partial value's over-limit colour.
    UpdateMaintenance();
    return true;
}

bool MaintenanceWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == limitField && event->type() == QEvent::KeyPress)
        return limitFieldKeyDown(static_cast<QKeyEvent*>(event)->key());
    // A press on a limit label opens that label's edit and is consumed; the loop finds which
    // counter the label belongs to.
    if (event->type() == QEvent::MouseButtonPress)
        for (int i = 0; i < kMaintenanceCounterCount; ++i)
            if (watched == texts_[static_cast<size_t>(i)].limit) {
                OreLimitClick(i);
                return true;
            }
    return QDialog::eventFilter(watched, event);
}

void MaintenanceWindow::DeleteHistoryExecute() {
    // The current row indexes HistoryData, because UpdateHistory lists the entries in that order.
    const QModelIndex selected = historyView->currentIndex();
    // With no row selected there is nothing to delete, and nothing to ask.
    if (!selected.isValid() || historyView->selectedItems().isEmpty())
        return;
    // Answering No leaves the history unchanged.
    if (!dialogs_.askYesNo(DialogService::Icon::Information, tr("Delete history item"),
                           tr("Do you want to delete this item?")))
        return;
    writing([&] { counters_.DeleteHistItem(selected.row()); });
    UpdateHistory();
}

void MaintenanceWindow::ClearHistoryExecute() {
    // Clearing every entry must be confirmed, with a warning icon; No changes nothing.
    if (!dialogs_.askYesNo(DialogService::Icon::Warning, tr("Clear history"),
                           tr("Do you want to clear all history items?")))
        return;
    writing([this] { counters_.ClearHistoryData(); });
    UpdateHistory();
}

} // namespace sparvel
