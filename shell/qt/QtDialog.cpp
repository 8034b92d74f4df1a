/*
 * Puts a dialog template's controls on Qt widgets and drives them for a rule through ui::IDialog.
 * The constructor builds the widgets with DialogControls; then Connect turns each widget's signals
 * into events by control id, and ConnectKeyboard puts a key filter on the window and its widgets
 * so the dialog keyboard sees keys first. Most setters block the widget's signals so the rule's
 * own calls raise no events. Each scroll bar keeps the rule's position in m_positions: every user
 * action is reported and the thumb is put back by PutBack, so only SetScrollPos moves it. Timers
 * are QTimers kept by id and deleted with the dialog.
 */
#include "QtDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <optional>

#include "DialogScrollBar.h"
#include "UpDownControl.h"

namespace zr::qt {
namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An action with no scroll code gives nullopt, and OnScrollAction then reports nothing.
std::optional<ScrollCode> ScrollCodeOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return ScrollCode::LineUp;
    case QAbstractSlider::SliderSingleStepAdd:
        return ScrollCode::LineDown;
    case QAbstractSlider::SliderPageStepSub:
        return ScrollCode::PageUp;
    case QAbstractSlider::SliderPageStepAdd:
        return ScrollCode::PageDown;
    case QAbstractSlider::SliderMove:
        return ScrollCode::ThumbTrack;
    case QAbstractSlider::SliderToMinimum:
        return ScrollCode::Top;
    case QAbstractSlider::SliderToMaximum:
        return ScrollCode::Bottom;
    default:
        return std::nullopt;
    }
}

// A black frame turned into a surface: each paint asks the rule's painter.
class SurfaceWidget : public QWidget {
public:
    SurfaceWidget(QWidget* frame, ui::SurfacePainter painter)
        : QWidget(frame), m_painter(std::move(painter)) {
        setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted below
        setGeometry(frame->rect());            // the frame's whole surface, its border included
    }
    void SetPainter(ui::SurfacePainter painter) {
        m_painter = std::move(painter);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // With no painter a default fill is used; the background is painted first, then the fill
        // rectangle over it.
        const ui::SurfaceFill fill = m_painter ? m_painter(width(), height()) : ui::SurfaceFill{};
        auto colour = [](ui::Rgb c) { return QColor(c.red, c.green, c.blue); };
        QPainter painter(this);
        painter.fillRect(rect(), colour(fill.background));
        painter.fillRect(QRect(fill.rect.x, fill.rect.y, fill.rect.width, fill.rect.height),
                         colour(fill.fill));
    }

private:
    ui::SurfacePainter m_painter;
};

std::optional<ui::DialogKey> DialogKeyOf(const QKeyEvent& event) {
    // The keypad flag is dropped, so keypad Enter and the keypad arrows count as plain keys.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter with a modifier is not a dialog key and goes on to the widget, as does every key
        // in this switch when it has a modifier other than the ones accepted.
        return plain ? std::optional(ui::DialogKey::Enter) : std::nullopt;
    case Qt::Key_Escape:
        return plain ? std::optional(ui::DialogKey::Escape) : std::nullopt;
    case Qt::Key_Tab:
        if (plain)
            return ui::DialogKey::Tab;
        // Shift+Tab reports BackTab whether Qt sends it as Tab with Shift or as Backtab.
        return modifiers == Qt::ShiftModifier ? std::optional(ui::DialogKey::BackTab)
                                              : std::nullopt;
    case Qt::Key_Backtab: // Shift+Tab, as Qt reports it
        return modifiers == Qt::ShiftModifier ? std::optional(ui::DialogKey::BackTab)
                                              : std::nullopt;
    case Qt::Key_Up:
        return plain ? std::optional(ui::DialogKey::Up) : std::nullopt;
    case Qt::Key_Down:
        return plain ? std::optional(ui::DialogKey::Down) : std::nullopt;
    case Qt::Key_Left:
        return plain ? std::optional(ui::DialogKey::Left) : std::nullopt;
    case Qt::Key_Right:
        return plain ? std::optional(ui::DialogKey::Right) : std::nullopt;
    default:
        return std::nullopt;
    }
}

class DialogKeyFilter : public QObject {
public:
    DialogKeyFilter(ui::DialogKeyboard& keyboard, QObject* parent)
        : QObject(parent), m_keyboard(keyboard) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const std::optional<ui::DialogKey> key = DialogKeyOf(*static_cast<QKeyEvent*>(event));
        // The key is eaten only when the keyboard takes it; any other key or event reaches the
        // watched widget.
        return key && m_keyboard.Press(*key);
    }

private:
    ui::DialogKeyboard& m_keyboard;
};

SurfaceWidget* SurfaceOf(QWidget* frame) {
    // Only a direct child counts, so a surface inside a child of the frame is not found; a null
    // frame gives null.
    return frame ? frame->findChild<SurfaceWidget*>(QString(), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

} // namespace

DialogWindow::DialogWindow(QtDialog& dialog, ui::IDialogEvents& events, QWidget* parent)
    : QDialog(parent), m_dialog(dialog), m_events(events) {}

void DialogWindow::reject() {
    // Esc and any other reject report Cancel instead of closing, so the rule decides what happens.
    m_events.OnCommand(ui::kIdCancel, ui::Notify::Clicked);
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    // Ignored so the window stays open; Cancel goes to the rule, as for reject.
    event->ignore();
    m_events.OnCommand(ui::kIdCancel, ui::Notify::Clicked);
}

QtDialog::QtDialog(const DialogTemplate& dialog, ui::DialogRole role, ui::IDialogEvents& events,
                   QWidget* parent)
    : m_template(dialog), m_role(role), m_events(events), m_keyboard(dialog, *this, events) {
    if (role == ui::DialogRole::FormView) {
        m_widget = new QWidget(parent);
        m_widget->setAutoFillBackground(true);
        // A form view's built size is kept for its frame to place it; a window is fixed at its
        // built size.
        m_formSize = m_controls.Build(m_widget, dialog);
    } else {
        auto* window = new DialogWindow(*this, events, parent);
        window->setWindowTitle(QString::fromUtf8(dialog.title ? dialog.title : ""));
        m_formSize = m_controls.Build(window, dialog);
        window->setFixedSize(m_formSize);
        m_widget = window;
    }
    // Both run after Build, since they walk the widgets it made.
    Connect();
    ConnectKeyboard();
}

QtDialog::~QtDialog() {
    // The timers have no parent, so they are deleted here by hand.
    for (QTimer* timer : std::as_const(m_timers))
        delete timer;
    // m_widget is a QPointer, so if a parent has already destroyed it this deletes null; deleting
    // it takes its controls and the key filter with it.
    delete m_widget.data();
}

void QtDialog::Connect() {
    for (int id : m_controls.Ids()) {
        QWidget* w = m_controls.Control(id);
        // The casts are tried in order and a widget gets the events of the first type it matches;
        // every connection uses m_widget as context, so it ends with the window. textEdited is
        // emitted for user edits only, not for text set by the program.
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            QObject::connect(button, &QAbstractButton::clicked, m_widget,
                             [this, id] { m_events.OnCommand(id, ui::Notify::Clicked); });
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            QObject::connect(edit, &QLineEdit::textEdited, m_widget,
                             [this, id] { m_events.OnCommand(id, ui::Notify::Changed); });
        else if (auto* bar = dynamic_cast<DialogScrollBar*>(w))
            ConnectScrollBar(id, bar);
        else if (auto* list = qobject_cast<QListWidget*>(w)) {
            // currentRowChanged reports Selected; it does not fire from SetListItems or
            // SetListSelection, whose blockers hold it back.
            QObject::connect(list, &QListWidget::currentRowChanged, m_widget,
                             [this, id] { m_events.OnCommand(id, ui::Notify::Selected); });
            QObject::connect(list, &QListWidget::itemDoubleClicked, m_widget,
                             [this, id] { m_events.OnCommand(id, ui::Notify::DoubleClicked); });
        } else if (auto* spin = qobject_cast<UpDownControl*>(w))
            QObject::connect(spin, &UpDownControl::stepRequested, m_widget,
                             [this, id](int delta) { m_events.OnUpDown(id, delta); });
    }
}

// Every key the dialog keyboard knows, from the window or any widget in it,
// goes there first; a key it leaves (an arrow in an edit) goes on.
void QtDialog::ConnectKeyboard() {
    // The filter is a child of m_widget and goes with it; only widgets that exist now get it, so a
    // surface added later by SetSurface is not filtered.
    auto* filter = new DialogKeyFilter(m_keyboard, m_widget);
    m_widget->installEventFilter(filter);
    for (QWidget* child : m_widget->findChildren<QWidget*>())
        child->installEventFilter(filter);
}

// The rule owns the thumb: Qt has moved the slider when an action reports,
// so it is put back where the rule had it, and only SetScrollPos moves it.
// EndScroll comes as the user's press ends; an action of no press (a menu's)
// is followed by it at once.
void QtDialog::ConnectScrollBar(int id, DialogScrollBar* bar) {
    // Until SetScrollRange the bar has range 0..0 and the rule's position 0, so it cannot move.
    bar->setRange(0, 0);
    m_positions.insert(id, 0);
    QObject::connect(bar, &QScrollBar::actionTriggered, m_widget,
                     [this, id, bar](int action) { OnScrollAction(id, bar, action); });
    bar->SetReleaseHandler(
        [this, id] { m_events.OnScroll(id, ScrollCode::EndScroll, m_positions.value(id)); });
    QObject::connect(bar, &QScrollBar::sliderReleased, m_widget, [this, id, bar] {
        // A drag that ends normally reports where the thumb was last dragged (the rule's position
        // if it never tracked), then EndScroll; a cancelled drag reports neither.
        if (!bar->IsCancelling()) {
            const int released = m_lastTracked.value(id, m_positions.value(id));
            m_events.OnScroll(id, ScrollCode::ThumbPosition, released);
            m_events.OnScroll(id, ScrollCode::EndScroll, m_positions.value(id));
        }
        // Either way the thumb returns to the rule's position.
        PutBack(bar, id);
    });
    // A value set past the actions ("Scroll here" of the bar's menu) is a
    // released thumb at that value.
    QObject::connect(bar, &QScrollBar::valueChanged, m_widget, [this, id, bar](int value) {
        // Ignored while this code sets the bar itself, and when the value already is the rule's.
        if (m_settingBar || value == m_positions.value(id))
            return;
        bar->EndCancelledPress();
        m_events.OnScroll(id, ScrollCode::ThumbPosition, value);
        PutBack(bar, id);
    });
}

void QtDialog::OnScrollAction(int id, DialogScrollBar* bar, int action) {
    const std::optional<ScrollCode> code = ScrollCodeOf(action);
    if (!code)
        return;
    // A press still held gets its EndScroll when it is released; an action with no press left ends
    // any cancelled press and gets its EndScroll below.
    const bool held = bar->IsHeld() || bar->isSliderDown();
    if (!held)
        bar->EndCancelledPress();
    // Read before the thumb is put back: Qt has already moved it to where the user asked.
    const int requested = bar->sliderPosition();
    const bool thumb = *code == ScrollCode::ThumbTrack;
    // For a drag, the requested place is remembered for the release and reported; other codes
    // report the rule's position. With the rule at 10, a drag to 25 reports ThumbTrack 25 with the
    // thumb back at 10; a page down with no press reports PageDown 10, then EndScroll 10.
    if (thumb)
        m_lastTracked.insert(id, requested);
    {
        const QSignalBlocker quiet(bar);
        bar->setSliderPosition(m_positions.value(id));
    }
    m_events.OnScroll(id, *code, thumb ? requested : m_positions.value(id));
    if (!thumb && !held)
        m_events.OnScroll(id, ScrollCode::EndScroll, m_positions.value(id));
    // After the events, both slider position and value are set to whatever the rule's position now
    // is.
    PutBack(bar, id);
}

void QtDialog::PutBack(QScrollBar* bar, int id) {
    // The old flag is restored rather than cleared, so a PutBack nested in another code path that
    // raised the flag leaves it raised.
    const bool was = std::exchange(m_settingBar, true);
    const QSignalBlocker quiet(bar);
    bar->setSliderPosition(m_positions.value(id));
    bar->setValue(m_positions.value(id));
    bar->update();
    m_settingBar = was;
}

void QtDialog::CancelTracking(int id) {
    if (auto* bar = dynamic_cast<DialogScrollBar*>(m_controls.Control(id)))
        bar->CancelTracking();
}

void QtDialog::Check(int id, bool checked) {
    if (QAbstractButton* b = m_controls.Button(id)) {
        const QSignalBlocker quiet(b);
        // Under the blocker, the rule's change to the check reports nothing.
        m_controls.SetChecked(id, checked);
    }
}

bool QtDialog::IsChecked(int id) const {
    return m_controls.IsChecked(id);
}

int QtDialog::CheckedRadio(int anyRadioOfGroup) const {
    QButtonGroup* group = m_controls.RadioGroup(anyRadioOfGroup);
    if (!group)
        return ui::kNoControl;
    const int id = group->checkedId();
    // QButtonGroup gives -1 when no radio of the group is checked.
    return id == -1 ? ui::kNoControl : id;
}

void QtDialog::Enable(int id, bool enable) {
    m_controls.Enable(id, enable);
}

bool QtDialog::IsEnabled(int id) const {
    QWidget* w = m_controls.Control(id);
    // isEnabledTo the parent reads the control's own flag, so a disabled window does not make the
    // control read disabled.
    return w && w->isEnabledTo(w->parentWidget());
}

void QtDialog::Show(int id, bool show) {
    m_controls.Show(id, show);
}

bool QtDialog::IsShown(int id) const {
    QWidget* w = m_controls.Control(id);
    // isHidden is the control's own flag: a control of a hidden dialog still reads as shown.
    return w && !w->isHidden();
}

void QtDialog::SetText(int id, std::string_view utf8) {
    if (QWidget* w = m_controls.Control(id)) {
        const QSignalBlocker quiet(w);
        m_controls.SetText(id, FromUtf8(utf8));
    }
}

std::string QtDialog::Text(int id) const {
    return m_controls.Text(id).toStdString();
}

void QtDialog::SetToolTip(int id, std::string_view utf8) {
    if (QWidget* w = m_controls.Control(id))
        w->setToolTip(FromUtf8(utf8));
}

void QtDialog::SetScrollRange(int id, int minimum, int maximum) {
    QWidget* w = m_controls.Control(id);
    if (auto* spin = qobject_cast<UpDownControl*>(w)) {
        spin->SetRange(minimum, maximum);
        return;
    }
    if (auto* progress = qobject_cast<QProgressBar*>(w)) {
        // A maximum below the minimum becomes the minimum: (5, 2) sets 5..5.
        progress->setRange(minimum, std::max(minimum, maximum));
        return;
    }
    auto* bar = qobject_cast<QScrollBar*>(w);
    if (!bar)
        return;
    // setRange can clamp the value and emit valueChanged; the raised flag keeps that from being
    // reported, and the clamped value then becomes the rule's position.
    const bool was = std::exchange(m_settingBar, true);
    bar->setRange(minimum, std::max(minimum, maximum));
    m_settingBar = was;
    m_positions.insert(id, bar->value());
}

ui::ScrollRange QtDialog::GetScrollRange(int id) const {
    QWidget* w = m_controls.Control(id);
    if (auto* spin = qobject_cast<UpDownControl*>(w))
        return {spin->Minimum(), spin->Maximum()};
    if (auto* bar = qobject_cast<QScrollBar*>(w))
        return {bar->minimum(), bar->maximum()};
    if (auto* progress = qobject_cast<QProgressBar*>(w))
        return {progress->minimum(), progress->maximum()};
    // Any other control gives an empty range.
    return {};
}

void QtDialog::SetScrollPos(int id, int position) {
    // A progress bar ignores a value outside its range; the seam clamps.
    if (auto* progress = qobject_cast<QProgressBar*>(m_controls.Control(id))) {
        progress->setValue(std::clamp(position, progress->minimum(), progress->maximum()));
        return;
    }
    auto* bar = m_controls.ScrollBar(id);
    if (!bar)
        return;
    // The position is clamped to the range: 150 on a 0..100 bar keeps 100.
    m_positions.insert(id, std::clamp(position, bar->minimum(), bar->maximum()));
    PutBack(bar, id);
}

int QtDialog::ScrollPos(int id) const {
    if (auto* progress = qobject_cast<QProgressBar*>(m_controls.Control(id)))
        return progress->value();
    // A control that is neither a progress bar nor a scroll bar reads 0.
    return m_controls.ScrollBar(id) ? m_positions.value(id) : 0;
}

void QtDialog::SetListItems(int id, const std::vector<std::string>& utf8Rows) {
    QListWidget* list = m_controls.List(id);
    if (!list)
        return;
    // Blocked, so refilling the list and clearing its selection report no Selected.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const std::string& row : utf8Rows)
        list->addItem(FromUtf8(row));
    list->setCurrentRow(-1);
}

std::vector<std::string> QtDialog::ListItems(int id) const {
    std::vector<std::string> rows;
    if (QListWidget* list = m_controls.List(id))
        for (int i = 0; i < list->count(); ++i)
            rows.push_back(list->item(i)->text().toStdString());
    return rows;
}

void QtDialog::SetListSelection(int id, int row) {
    QListWidget* list = m_controls.List(id);
    if (!list)
        return;
    const QSignalBlocker quiet(list);
    // A row out of range, any negative row included, clears the selection.
    list->setCurrentRow(row >= 0 && row < list->count() ? row : -1);
}

int QtDialog::ListSelection(int id) const {
    QListWidget* list = m_controls.List(id);
    // No list reads -1, the same as no selection.
    return list ? list->currentRow() : -1;
}

void QtDialog::SetFocus(int id) {
    if (QWidget* w = m_controls.Control(id))
        w->setFocus(Qt::OtherFocusReason);
}

int QtDialog::FocusedControl() const {
    QWidget* focus = m_widget ? m_widget->focusWidget() : nullptr;
    // Linear search over the ids; focus on a widget that is no control, or outside this dialog,
    // gives kNoControl.
    for (int id : m_controls.Ids())
        if (m_controls.Control(id) == focus)
            return id;
    return ui::kNoControl;
}

void QtDialog::SetSurface(int id, ui::SurfacePainter painter) {
    QWidget* frame = m_controls.Control(id);
    if (!frame)
        return;
    // The first call puts a shown surface over the frame; later calls only swap its painter and
    // repaint.
    if (SurfaceWidget* surface = SurfaceOf(frame))
        surface->SetPainter(std::move(painter));
    else
        (new SurfaceWidget(frame, std::move(painter)))->show();
}

void QtDialog::InvalidateSurface(int id) {
    // A frame with no surface yet is left alone.
    if (SurfaceWidget* surface = SurfaceOf(m_controls.Control(id)))
        surface->update();
}

void QtDialog::SetTitle(std::string_view utf8) {
    if (m_widget)
        m_widget->setWindowTitle(FromUtf8(utf8));
}

std::string QtDialog::Title() const {
    return m_widget ? m_widget->windowTitle().toStdString() : std::string();
}

void QtDialog::ShowWindow(bool show) {
    if (m_widget)
        m_widget->setVisible(show);
}

bool QtDialog::IsWindowVisible() const {
    return m_widget && m_widget->isVisible();
}

void QtDialog::Activate() {
    if (!m_widget)
        return;
    m_widget->raise();
    m_widget->activateWindow();
}

int QtDialog::RunModal() {
    auto* window = qobject_cast<QDialog*>(m_widget.data());
    // A form view is not a QDialog and cannot run modal, so it gives -1.
    return window ? window->exec() : -1;
}

void QtDialog::EndDialog(int result) {
    if (auto* window = qobject_cast<QDialog*>(m_widget.data()))
        window->done(result);
}

bool QtDialog::SetTimer(int timerId, int milliseconds) {
    // One timer per id, made on first use and reused; start on a running timer restarts it with
    // the new interval.
    QTimer*& timer = m_timers[timerId];
    if (!timer) {
        timer = new QTimer;
        // The lambda has no context object; the timer is deleted by KillTimer or the destructor
        // while this dialog still exists.
        QObject::connect(timer, &QTimer::timeout, [this, timerId] { m_events.OnTimer(timerId); });
    }
    timer->start(milliseconds);
    return timer->isActive();
}

void QtDialog::KillTimer(int timerId) {
    // An id with no timer does nothing.
    if (QTimer* timer = m_timers.take(timerId))
        delete timer;
}

} // namespace zr::qt
