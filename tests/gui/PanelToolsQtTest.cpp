// The Qt wiring that the panel's and the tools' templates rely on: the edit
// styles of Manual Command, the Japanese captions of the register editor,
// and the preview surface painting the panel's picture.
#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTextLayout>

#include "CommandMenuTemplate.h"
#include "EditTextValidator.h"
#include "GuiTestSupport.h"
#include "ManualCmdTemplate.h"
#include "PanelIds.h"
#include "PanelTemplate.h"
#include "QtDialog.h"
#include "ScanAreaPreview.h"
#include "uikit/contract/SeamContract.h"

using namespace zr::ids;
using zr::ui::contract::EventRecorder;

class PanelToolsQtTest : public QObject {
    Q_OBJECT
private slots:
    // The transmission field takes capitals and ends where the field ends;
    // the reply field is read-only and scrolls.
    void manualCommandEdits() {
        EventRecorder events;
        zr::qt::QtDialog dialog(zr::kManualCmdTemplate, zr::ui::DialogRole::Modeless, events,
                                nullptr);
        dialog.ShowWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.Widget()));
        auto* transmit = qobject_cast<QLineEdit*>(dialog.Controls().Control(IDC_MANUAL_TRANSMIT));
        auto* received = qobject_cast<QLineEdit*>(dialog.Controls().Control(IDC_MANUAL_RECEIVED));
        QTest::keyClicks(transmit, QStringLiteral("01ff0117800000"));
        QCOMPARE(transmit->text(), QStringLiteral("01FF0117800000"));
        QCOMPARE(dialog.Text(IDC_MANUAL_TRANSMIT), std::string("01FF0117800000"));

        transmit->clear();
        const QString typed(60, QLatin1Char('0'));
        QTest::keyClicks(transmit, typed);
        const QString kept = transmit->text();
        QVERIFY2(kept.size() >= 23, qPrintable(kept)); // room for the refused length
        QVERIFY(kept.size() < typed.size());
        QVERIFY(!zr::EditTextValidator::FitsInside(*transmit, kept + QLatin1Char('0')));

        QVERIFY(received->isReadOnly());
        received->setText(typed);
        QCOMPARE(received->text(), typed); // a scrolling field holds more than it shows
    }

    // The Japanese captions (mode, area, address) tell the buttons apart only
    // when a font draws them: no character may fall back to the empty box,
    // while the Latin texts keep the platform's own family.
    void registerEditorJapaneseCaptionsAreDrawn() {
        EventRecorder events;
        zr::qt::QtDialog dialog(zr::kCommandMenuTemplate, zr::ui::DialogRole::Modeless, events,
                                nullptr);
        dialog.ShowWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.Widget()));
        QCOMPARE(QFontInfo(dialog.Widget()->font()).family(),
                 QFontInfo(QApplication::font()).family());
        QStringList seen;
        for (QWidget* w : dialog.Widget()->findChildren<QWidget*>()) {
            QString text;
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                text = button->text();
            else if (auto* box = qobject_cast<QGroupBox*>(w))
                text = box->title();
            else if (auto* label = qobject_cast<QLabel*>(w))
                text = label->text();
            if (!std::any_of(text.cbegin(), text.cend(),
                             [](QChar c) { return c.unicode() > 0xFF; }))
                continue;
            seen << text;
            QTextLayout layout(text, w->font());
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            for (const QGlyphRun& run : layout.glyphRuns())
                for (quint32 glyph : run.glyphIndexes())
                    QVERIFY2(glyph != 0, qPrintable(text + QStringLiteral(" in ") +
                                                    run.rawFont().familyName()));
        }
        for (const char* caption : {"ﾓｰﾄﾞ", "ｴﾘｱ", "ｺﾓﾝ", "全ﾃﾞｰﾀ", "読み出し", "書き込み"})
            QVERIFY(seen.contains(QString::fromUtf8(caption)));
        // A click anywhere on a radio's box checks it, as on the template's window.
        QWidget* tg = dialog.Controls().Control(IDC_AREA_TG);
        QTest::mouseClick(tg, Qt::LeftButton, {}, QPoint(tg->width() - 2, tg->height() / 2));
        QVERIFY(dialog.IsChecked(IDC_AREA_TG));
    }

    // Every pixel of the panel's preview frame: the colour inside the window
    // the panel describes, black around it.
    void previewSurfacePaintsThePanelsPicture() {
        EventRecorder events;
        zr::qt::QtDialog dialog(zr::kPanelTemplate, zr::ui::DialogRole::Modeless, events, nullptr);
        const zr::ScanAreaBars bars{641, 320, 257, 512};
        dialog.SetSurface(panel::IDC_SCAN_PREVIEW, [&](int width, int height) {
            return zr::ScanAreaPicture(width, height, zr::ScanAreaMode::Window, bars);
        });
        dialog.ShowWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.Widget()));
        QWidget* frame = dialog.Controls().Control(panel::IDC_SCAN_PREVIEW);
        const QImage image = frame->grab().toImage();
        const zr::PreviewRect r =
            zr::ScanAreaPreviewRect(image.width(), image.height(), zr::ScanAreaMode::Window, bars);
        const QRect window(r.x, r.y, r.width, r.height);
        QVERIFY(window.width() > 0 && window.height() > 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor want =
                    window.contains(x, y) ? QColor(150, 200, 190) : QColor(Qt::black);
                if (image.pixelColor(x, y) != want)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3")
                                         .arg(x)
                                         .arg(y)
                                         .arg(image.pixelColor(x, y).name())));
            }
    }
};

ZR_GUI_TEST_MAIN(PanelToolsQtTest)
#include "PanelToolsQtTest.moc"
