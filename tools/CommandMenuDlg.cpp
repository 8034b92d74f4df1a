#include "CommandMenuDlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "CameraData.h"
#include "DialogUnits.h"
#include "MessageBox.h"
#include "UpperCaseValidator.h"
#include "WholeAreaRadioButton.h"

using namespace zr::ids;
using zr::tools::RegisterArea;
using zr::tools::RegisterMode;

namespace {

constexpr int kTemplateWidth = 286;
constexpr int kTemplateHeight = 296;
constexpr int kTemplateFontPoints = 8;
constexpr int kReplyBufferSize = 28;

// The two messages of the editor (captions and messages of this window are Japanese).
constexpr const char* kInvalidAddress = "アドレスの入力が不正です。";
constexpr const char* kInvalidData = "データの入力が不正です。";

struct RadioPlace {
    int id;
    const char* caption;
    int y;
};

constexpr RadioPlace kModeRadios[] = {{IDC_MODE_FPGA, "FPGA", 16}, {IDC_MODE_EEPROM, "EEPROM", 28}};
constexpr RadioPlace kAreaRadios[] = {
    {IDC_AREA_COMMON, "ｺﾓﾝ", 54}, {IDC_AREA_TG, "TG", 68}, {IDC_AREA_CMOS, "CMOS", 82}, {IDC_AREA_INFO, "INFO", 97}};
constexpr const char* kPageCaptions[IDC_PAGE_COUNT] = {"00-1F", "20-3F", "40-5F", "60-7F",
                                                       "80-9F", "A0-BF", "C0-DF", "E0-FF"};
constexpr int kFirstPageY = 138;
constexpr int kLastPageY = 220;

// Columns of the row grid: rows 0..15 on the left, 16..31 on the right.
struct RowColumn {
    int addressX, dataX, writeX, readX, firstY;
};
constexpr RowColumn kLeftColumn{79, 103, 129, 147, 18};
constexpr RowColumn kRightColumn{174, 198, 224, 242, 19};
constexpr int kRowsPerColumn = 16;
constexpr int kRowPitch = 17;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// A group box whose frame starts at half the caption's height, the caption
// sitting on the top line, so the radios placed inside it clear the caption.
constexpr const char* kGroupBoxStyle =
    "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.5em; }"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 5px; padding: 0 2px; }";

RegisterArea AreaOfRadio(int id) {
    switch (id) {
    case IDC_AREA_COMMON: return RegisterArea::Common;
    case IDC_AREA_CMOS: return RegisterArea::Cmos;
    case IDC_AREA_INFO: return RegisterArea::Info;
    default: return RegisterArea::TG;
    }
}

}  // namespace

CCommandMenuDlg::CCommandMenuDlg(QWidget* parent) : QDialog(parent) {}

bool CCommandMenuDlg::Create() {
    if (m_bCreated)
        return false;
    m_bCreated = true;
    BuildControls();

    // The camera only lets the registers be changed after the service enable code.
    if (theCamera.SendCommand(OPENING_COMMAND) < 0)
        theCamera.ShowCommError();

    m_pAreaGroup->button(IDC_AREA_TG)->setChecked(true);
    m_pPageGroup->button(IDC_PAGE_FIRST)->setChecked(true);
    m_pModeGroup->button(IDC_MODE_FPGA)->setChecked(true);
    RefreshRows();
    return true;
}

void CCommandMenuDlg::BuildControls() {
    setWindowTitle(QStringLiteral("Command Menu"));
    const QFont templateFont = zr::TemplateFont(kTemplateFontPoints);
    setFont(templateFont);
    const zr::DialogUnits du(templateFont);
    setFixedSize(du.X(kTemplateWidth), du.Y(kTemplateHeight));
    setStyleSheet(QString::fromLatin1(kGroupBoxStyle));

    auto place = [&](QWidget* w, int id, int x, int y, int cx, int cy) {
        w->setGeometry(du.Rect(x, y, cx, cy));
        if (id != 0)
            m_controls.insert(id, w);
        return w;
    };
    auto radio = [&](QButtonGroup* group, int id, const char* caption, int x, int y, int cx) {
        auto* button = new zr::tools::WholeAreaRadioButton(Utf8(caption), this);
        place(button, id, x, y, cx, 10);
        group->addButton(button, id);
    };

    place(new QGroupBox(Utf8("ﾓｰﾄﾞ"), this), 0, 14, 7, 47, 36);
    m_pModeGroup = new QButtonGroup(this);
    for (const RadioPlace& r : kModeRadios)
        radio(m_pModeGroup, r.id, r.caption, 20, r.y, 37);

    place(new QGroupBox(Utf8("ｴﾘｱ"), this), 0, 13, 46, 49, 72);
    m_pAreaGroup = new QButtonGroup(this);
    for (const RadioPlace& r : kAreaRadios)
        radio(m_pAreaGroup, r.id, r.caption, 19, r.y, 38);

    place(new QGroupBox(Utf8("ｱﾄﾞﾚｽ"), this), 0, 13, 126, 48, 109);
    m_pPageGroup = new QButtonGroup(this);
    for (int k = 0; k < IDC_PAGE_COUNT; ++k) {
        const int y = kFirstPageY + (k * (kLastPageY - kFirstPageY) + (IDC_PAGE_COUNT - 1) / 2) / (IDC_PAGE_COUNT - 1);
        radio(m_pPageGroup, IDC_PAGE_FIRST + k, kPageCaptions[k], 19, y, 38);
    }

    place(new QGroupBox(Utf8("全ﾃﾞｰﾀ"), this), 0, 13, 237, 48, 51);
    auto* readAll = new QPushButton(Utf8("読み出し"), this);
    place(readAll, IDC_READ_ALL, 19, 250, 35, 12);
    auto* writeAll = new QPushButton(Utf8("書き込み"), this);
    place(writeAll, IDC_WRITE_ALL, 19, 268, 35, 12);

    place(new QLabel(Utf8("ｱﾄﾞﾚｽ"), this), 0, 82, 8, 24, 8);
    place(new QLabel(Utf8("ﾃﾞｰﾀ"), this), 0, 108, 8, 20, 8);
    place(new QLabel(Utf8("ｱﾄﾞﾚｽ"), this), 0, 178, 9, 24, 8);
    place(new QLabel(Utf8("ﾃﾞｰﾀ"), this), 0, 204, 9, 20, 8);

    for (int r = 0; r < ROW_COUNT; ++r)
        BuildRow(r, du);

    // Mode radios do nothing: the mode is read when a command is built.
    connect(m_pAreaGroup, &QButtonGroup::idClicked, this, [this](int) { RefreshRows(); });
    connect(m_pPageGroup, &QButtonGroup::idClicked, this, [this](int) { RefreshRows(); });
    connect(writeAll, &QPushButton::clicked, this, &CCommandMenuDlg::WriteAllRows);
    connect(readAll, &QPushButton::clicked, this, &CCommandMenuDlg::ReadAllRows);
}

void CCommandMenuDlg::BuildRow(int row, const zr::DialogUnits& du) {
    const RowColumn& column = row < kRowsPerColumn ? kLeftColumn : kRightColumn;
    const int y = column.firstY + kRowPitch * (row % kRowsPerColumn);

    auto edit = [&](int id, int x) {
        auto* e = new QLineEdit(this);
        e->setGeometry(du.Rect(x, y, 21, 12));
        e->setAlignment(Qt::AlignRight);
        e->setValidator(new zr::tools::UpperCaseValidator(e, zr::tools::UpperCaseValidator::Limit::None));
        m_controls.insert(id, e);
        return e;
    };
    auto button = [&](int id, int x, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setGeometry(du.Rect(x, y, 16, 12));
        m_controls.insert(id, b);
        return b;
    };

    // Created row by row, so the tab order runs address, data, "W", "R".
    m_addressEdits[row] = edit(IDC_ROW_ADDRESS_FIRST + row, column.addressX);
    m_dataEdits[row] = edit(IDC_ROW_DATA_FIRST + row, column.dataX);
    auto* write = button(IDC_ROW_WRITE_FIRST + row, column.writeX, "W");
    auto* read = button(IDC_ROW_READ_FIRST + row, column.readX, "R");
    connect(write, &QPushButton::clicked, this,
            [this, row] { WriteRow(IDC_ROW_ADDRESS_FIRST + row, IDC_ROW_DATA_FIRST + row); });
    connect(read, &QPushButton::clicked, this,
            [this, row] { ReadRow(IDC_ROW_ADDRESS_FIRST + row, IDC_ROW_DATA_FIRST + row); });
}

QLineEdit* CCommandMenuDlg::Edit(int id) const { return qobject_cast<QLineEdit*>(m_controls.value(id, nullptr)); }

RegisterMode CCommandMenuDlg::CheckedMode() const {
    return m_pModeGroup->checkedId() == IDC_MODE_EEPROM ? RegisterMode::Eeprom : RegisterMode::Fpga;
}

RegisterArea CCommandMenuDlg::CheckedArea() const { return AreaOfRadio(m_pAreaGroup->checkedId()); }

int CCommandMenuDlg::CheckedPage() const {
    const int id = m_pPageGroup->checkedId();
    return id < IDC_PAGE_FIRST ? 0 : id - IDC_PAGE_FIRST;
}

void CCommandMenuDlg::RefreshRows() {
    const zr::tools::RegisterAreaInfo& area = zr::tools::AreaInfo(CheckedArea());
    const int base = 0x20 * CheckedPage();
    for (int r = 0; r < ROW_COUNT; ++r) {
        const int address = base + r;
        if (address <= area.lastPrefilled) {
            m_addressEdits[r]->setText(QStringLiteral("%1").arg(address, 2, 16, QLatin1Char('0')).toUpper());
            m_dataEdits[r]->setText(QString::fromLatin1(area.defaultData));
        } else {
            m_addressEdits[r]->clear();
            m_dataEdits[r]->clear();
        }
    }
}

void CCommandMenuDlg::Complain(const char* utf8Text) {
    zr::ShowMessageBox(Utf8(utf8Text), zr::AppTitle(), zr::MessageIcon::Exclamation, this);
}

bool CCommandMenuDlg::WriteRowChecked(QLineEdit* address, QLineEdit* data) {
    const RegisterArea area = CheckedArea();
    if (!zr::tools::IsValidAddressText(address->text())) {
        Complain(kInvalidAddress);
        return false;
    }
    if (!zr::tools::IsValidDataText(area, data->text())) {
        Complain(kInvalidData);
        return false;
    }
    const QByteArray text = zr::tools::BuildWriteText(CheckedMode(), area, address->text(), data->text());
    if (theCamera.SendCommand(text.constData()) < 0) {
        theCamera.ShowCommError();
        return false;
    }
    return true;
}

bool CCommandMenuDlg::ReadRowChecked(QLineEdit* address, QLineEdit* data) {
    const RegisterArea area = CheckedArea();
    if (!zr::tools::IsValidAddressText(address->text())) {
        Complain(kInvalidAddress);
        return false;
    }
    const QByteArray text = zr::tools::BuildReadText(CheckedMode(), area, address->text());
    char reply[kReplyBufferSize] = {};
    if (theCamera.Transact(text.constData(), reply) < 0) {
        theCamera.ShowCommError();
        return false;
    }
    data->setText(QString::fromLatin1(reply, zr::tools::AreaInfo(area).dataDigits));
    return true;
}

void CCommandMenuDlg::WriteRow(int nAddressId, int nDataId) {
    if (QLineEdit *address = Edit(nAddressId), *data = Edit(nDataId); address && data)
        WriteRowChecked(address, data);
}

void CCommandMenuDlg::ReadRow(int nAddressId, int nDataId) {
    if (QLineEdit *address = Edit(nAddressId), *data = Edit(nDataId); address && data)
        ReadRowChecked(address, data);
}

void CCommandMenuDlg::WriteAllRows() {
    for (int r = 0; r < ROW_COUNT; ++r)
        if (!WriteRowChecked(m_addressEdits[r], m_dataEdits[r]))
            return;
}

void CCommandMenuDlg::ReadAllRows() {
    for (int r = 0; r < ROW_COUNT; ++r)
        if (!ReadRowChecked(m_addressEdits[r], m_dataEdits[r]))
            return;
}

void CCommandMenuDlg::keyPressEvent(QKeyEvent* event) {
    // Enter anywhere but on a push button ends the dialog, which for this
    // modeless window means hiding it; on a push button it presses the button.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
