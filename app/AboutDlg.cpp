#include "AboutDlg.h"

#include <QAbstractButton>

#include "AboutTemplate.h"
#include "DialogControls.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    zr::DialogControls controls;
    setWindowTitle(QString::fromLatin1(zr::kAboutTemplate.title));
    setFixedSize(controls.Build(this, zr::kAboutTemplate));
    connect(controls.Button(zr::ids::about::IDOK), &QAbstractButton::clicked, this, &QDialog::accept);
}
