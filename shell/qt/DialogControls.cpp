/*
 * Builds the Qt widgets of one dialog template and reaches them by numeric id. Build sets the
 * parent's font, measures dialog units from it, and creates each control through MakeControl and
 * its helpers. It places the control, records non-static ids in m_controls and m_ids, then joins
 * radios into button groups and lowers group boxes. Every accessor and setter after that looks up
 * m_controls and does nothing, or returns null, false or empty, for an id it does not hold or a
 * widget of another type, so Build must run first.
 */
#include "DialogControls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "DialogScrollBar.h"
#include "DialogUnits.h"
#include "EditTextValidator.h"
#include "UpDownControl.h"
#include "WholeAreaRadioButton.h"
#include "uikit/common/RadioGroups.h"

namespace zr {
namespace {

// A group box's title stands in its top edge, the frame line through the
// middle of the text, as dialog templates draw it.
const QString kGroupBoxStyle = QStringLiteral(
    "QGroupBox { border: 2px groove palette(mid); border-radius: 0px; margin-top: 0.5em; }"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 5px;"
    " padding: 0px 2px; }");

// CS_RIGHT wins when both CS_RIGHT and CS_CENTER are set, no flag gives left, and the text is
// always centred vertically.
Qt::Alignment TextAlignment(unsigned style) {
    Qt::Alignment h = Qt::AlignLeft;
    if (style & CS_RIGHT)
        h = Qt::AlignRight;
    else if (style & CS_CENTER)
        h = Qt::AlignHCenter;
    return h | Qt::AlignVCenter;
}

// Mixes each colour channel linearly and rounds to nearest: red 240 and 160 at 0.5 give 240 - 40 +
// 0.5 = 200.5, so 200; alpha is not mixed, so the result is opaque.
QColor Blend(const QColor& a, const QColor& b, double shareOfB) {
    auto mix = [shareOfB](int x, int y) { return static_cast<int>(x + (y - x) * shareOfB + 0.5); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// A checked push-like radio stays pressed in, plainly darker than its
// neighbours. Disabled (POLARITY while the trigger is OFF) it must still say
// which value the camera holds: a lighter face than when enabled, and text
// that stays readable on it (about 3.5:1 on the default palette), where the
// platform's disabled grey would all but vanish.
QString PushLikeRadioStyle() {
    const QPalette palette = QApplication::palette();
    const QColor face = palette.color(QPalette::Active, QPalette::Button);
    const QColor pressed = palette.color(QPalette::Active, QPalette::Mid);
    // The disabled face lies halfway between the normal face and the pressed Mid colour.
    const QColor disabledFace = Blend(face, pressed, 0.5);
    // The disabled text colour is moved 45% of the way from the button text toward the face.
    const QColor disabledText =
        Blend(palette.color(QPalette::Active, QPalette::ButtonText), face, 0.45);
    // The colours are read from the application palette at call time, so buttons already built
    // keep them after a later palette change.
    return QStringLiteral(
               "QPushButton:checked { border: 1px solid palette(shadow); border-radius: 3px;"
               " background-color: palette(mid); padding-top: 1px; padding-left: 1px; }"
               "QPushButton:checked:disabled { background-color: %1; border-color: %2; color: %3; "
               "}")
        .arg(disabledFace.name(), palette.color(QPalette::Active, QPalette::Dark).name(),
             disabledText.name());
}

// A push-like radio is a checkable push button with autoDefault off, so focusing it never makes it
// the default button; its exclusivity, like the plain radio's, comes only from the button group
// Build adds.
QWidget* MakeRadio(const ControlTemplate& c, QWidget* parent) {
    const QString text = QString::fromUtf8(c.text);
    if (c.style & CS_PUSHLIKE) {
        auto* button = new QPushButton(text, parent);
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setStyleSheet(PushLikeRadioStyle());
        return button;
    }
    auto* radio = new WholeAreaRadioButton(text, parent);
    radio->setAutoExclusive(false); // the button group keeps the group exclusive
    return radio;
}

QWidget* MakeLabel(const ControlTemplate& c, QWidget* parent, bool sunken) {
    auto* label = new QLabel(QString::fromUtf8(c.text), parent);
    label->setAlignment(TextAlignment(c.style));
    // Word wrap is turned on only for text that already holds a line break; it is set once here,
    // and later SetText calls do not change it.
    label->setWordWrap(label->text().contains(QLatin1Char('\n')));
    if (sunken)
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

QWidget* MakeScrollBar(Qt::Orientation orientation, QWidget* parent) {
    auto* bar = new DialogScrollBar(orientation, parent);
    // StrongFocus lets the bar take focus by Tab as well as by click.
    bar->setFocusPolicy(Qt::StrongFocus);
    // The owner steps the bar itself; a zero page keeps the thumb at its
    // smallest, the same size whatever the range.
    bar->setSingleStep(1);
    bar->setPageStep(0);
    return bar;
}

QWidget* MakeBlackFrame(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    // WindowText is set black in the disabled group too, so a disabled frame keeps its black line
    // instead of the greyed one.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::black);
    frame->setPalette(palette);
    return frame;
}

QWidget* MakeIcon(const DialogUnits& units, const ControlTemplate& c, QWidget* parent) {
    auto* label = new QLabel(parent);
    const QSize size = units.Size(c.cx, c.cy);
    // The icon is square and as large as the shorter side: a 32 by 20 pixel control gets a 20
    // pixel pixmap.
    label->setPixmap(QApplication::windowIcon().pixmap(std::min(size.width(), size.height())));
    return label;
}

QWidget* MakeEdit(const ControlTemplate& c, QWidget* parent) {
    auto* edit = new QLineEdit(QString::fromUtf8(c.text), parent);
    edit->setAlignment(TextAlignment(c.style));
    edit->setReadOnly(c.style & CS_READONLY);
    const bool upperCase = c.style & CS_UPPERCASE;
    const bool fitToWidth = !(c.style & CS_HSCROLL);
    // A validator is attached only when it has work: upper-casing, or width fitting for an edit
    // without CS_HSCROLL.
    if (upperCase || fitToWidth)
        edit->setValidator(new EditTextValidator(edit, upperCase, fitToWidth));
    return edit;
}

// Any kind not named in the switch falls through to a plain QWidget, so Build always has a widget
// to place.
QWidget* MakeControl(const DialogUnits& units, const ControlTemplate& c, QWidget* parent) {
    const QString text = QString::fromUtf8(c.text);
    switch (c.kind) {
    case ControlKind::GroupBox: {
        auto* box = new QGroupBox(text, parent);
        box->setStyleSheet(kGroupBoxStyle);
        return box;
    }
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text, parent);
        button->setAutoDefault(false);
        // Only a CS_DEFAULT button becomes the default; autoDefault off keeps focus from moving
        // the default to other buttons.
        button->setDefault(c.style & CS_DEFAULT);
        return button;
    }
    case ControlKind::RadioButton:
        return MakeRadio(c, parent);
    case ControlKind::Label:
        return MakeLabel(c, parent, false);
    case ControlKind::ValueText:
        return MakeLabel(c, parent, true);
    case ControlKind::Edit:
        return MakeEdit(c, parent);
    case ControlKind::UpDown:
        return new UpDownControl(parent);
    case ControlKind::HScrollBar:
        return MakeScrollBar(Qt::Horizontal, parent);
    case ControlKind::VScrollBar:
        return MakeScrollBar(Qt::Vertical, parent);
    case ControlKind::BlackFrame:
        return MakeBlackFrame(parent);
    case ControlKind::Icon:
        return MakeIcon(units, c, parent);
    case ControlKind::ListBox: {
        auto* list = new QListWidget(parent);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setUniformItemSizes(true);
        return list;
    }
    case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, 1); // empty; 0..0 would draw a busy indicator
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    }
    }
    return new QWidget(parent);
}

} // namespace

QSize DialogControls::Build(QWidget* parent, const DialogTemplate& dialog) {
    // The font is set first because the dialog units are measured from the parent's font.
    parent->setFont(TemplateFont(dialog.fontPoints));
    const DialogUnits units(parent->font());
    std::vector<QWidget*> boxes;
    for (const ControlTemplate& c : dialog.controls) {
        QWidget* w = MakeControl(units, c, parent);
        w->setGeometry(units.Rect(c.x, c.y, c.cx, c.cy));
        w->setEnabled(!(c.style & CS_DISABLED));
        w->setVisible(!(c.style & CS_HIDDEN));
        if (c.kind == ControlKind::GroupBox)
            boxes.push_back(w);
        // IDC_STATIC controls are built but cannot be reached by id; a repeated id replaces the
        // earlier widget in m_controls while m_ids lists it twice.
        if (c.id != IDC_STATIC) {
            w->setObjectName(QStringLiteral("control%1").arg(c.id));
            m_controls.insert(c.id, w);
            m_ids.push_back(c.id);
        }
    }
    // Groups are made after every control exists, since Button looks each radio up in m_controls;
    // a QButtonGroup is exclusive by default and uses the control id as its button id.
    const ui::RadioGroups radioGroups(dialog);
    for (const std::vector<int>& radios : radioGroups.Groups()) {
        auto* group = new QButtonGroup(parent);
        for (int id : radios) {
            group->addButton(Button(id), id);
            m_radioGroups.insert(id, group);
        }
    }
    // Boxes stand behind the controls they frame.
    for (QWidget* box : boxes)
        box->lower();
    // The template's own size goes through the same unit conversion as the controls.
    return units.Size(dialog.cx, dialog.cy);
}

QAbstractButton* DialogControls::Button(int id) const {
    // qobject_cast yields null both for an unknown id and for a widget that is not a button; the
    // three accessors below work the same way.
    return qobject_cast<QAbstractButton*>(Control(id));
}

QScrollBar* DialogControls::ScrollBar(int id) const {
    return qobject_cast<QScrollBar*>(Control(id));
}

QLabel* DialogControls::Label(int id) const {
    return qobject_cast<QLabel*>(Control(id));
}

QListWidget* DialogControls::List(int id) const {
    return qobject_cast<QListWidget*>(Control(id));
}

bool DialogControls::IsChecked(int id) const {
    QAbstractButton* b = Button(id);
    return b && b->isChecked();
}

void DialogControls::SetChecked(int id, bool checked) {
    QAbstractButton* b = Button(id);
    // Setting the state a button already has does nothing, so no toggled signal is sent.
    if (!b || b->isChecked() == checked)
        return;
    QButtonGroup* group = RadioGroup(id);
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for the
    // one call and the group is left with none checked.
    if (!checked && group && group->exclusive()) {
        group->setExclusive(false);
        b->setChecked(false);
        group->setExclusive(true);
        return;
    }
    b->setChecked(checked);
}

void DialogControls::Enable(int id, bool enable) {
    if (QWidget* w = Control(id))
        w->setEnabled(enable);
}

void DialogControls::Show(int id, bool show) {
    if (QWidget* w = Control(id))
        w->setVisible(show);
}

// Scroll bars, lists and other kinds match no branch and keep their state; Text returns an empty
// string for them.
void DialogControls::SetText(int id, const QString& text) {
    QWidget* w = Control(id);
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(w))
        box->setTitle(text);
}

QString DialogControls::Text(int id) const {
    QWidget* w = Control(id);
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    if (auto* box = qobject_cast<QGroupBox*>(w))
        return box->title();
    return {};
}

} // namespace zr
