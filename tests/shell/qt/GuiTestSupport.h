// Shared pieces of the desktop program's tests: isolated settings, a
// recorder for message boxes, acting on the next modal dialog, clicks that
// land on a button's clickable part, and running the event loop until idle.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QtMessageBox.h"

namespace guitest {

// Points HOME and the XDG folders at a private folder before Qt reads them,
// so no test touches the user's real settings.
inline void IsolateUserSettings() {
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/zr-gui-test-XXXXXX"));
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = home.path() + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
        qputenv(name, dir.toLocal8Bit());
    }
}

inline QSettings ProgramSettings() {
    return QSettings(QStringLiteral("Morvale Ltd."), QStringLiteral("ZR-VT300DLC"));
}

// Records every message box instead of showing it; questions get `answer`.
class MessageRecorder {
public:
    explicit MessageRecorder(zr::MessageAnswer answer = zr::MessageAnswer::No) {
        m_previous = zr::SetMessageBoxHandler(
            [this](const zr::MessageBoxRequest& r) { m_requests.push_back(r); });
        m_previousAnswerer =
            zr::SetMessageBoxAnswerer([this](const zr::MessageBoxRequest&) { return m_answer; });
        m_answer = answer;
    }
    ~MessageRecorder() {
        zr::SetMessageBoxHandler(std::move(m_previous));
        zr::SetMessageBoxAnswerer(std::move(m_previousAnswerer));
    }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const std::vector<zr::MessageBoxRequest>& Requests() const { return m_requests; }
    QStringList Texts() const {
        QStringList texts;
        for (const zr::MessageBoxRequest& r : m_requests)
            texts << r.text;
        return texts;
    }
    void Clear() { m_requests.clear(); }
    void SetAnswer(zr::MessageAnswer answer) { m_answer = answer; }

private:
    std::vector<zr::MessageBoxRequest> m_requests;
    zr::MessageAnswer m_answer = zr::MessageAnswer::No;
    zr::MessageBoxHandler m_previous;
    zr::MessageBoxAnswerer m_previousAnswerer;
};

// Runs `act` on the next modal dialog of type T once it is up (from inside
// its own event loop).
template <typename T> void WhenModal(std::function<void(T*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

// Runs `act` once, as soon as `ready` holds while the event loop runs. The
// watch ends with the returned timer.
inline std::unique_ptr<QTimer> WhenReady(std::function<bool()> ready, std::function<void()> act) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(5);
    QTimer* t = timer.get();
    QObject::connect(t, &QTimer::timeout, [t, ready, act] {
        if (ready()) {
            t->stop();
            act();
        }
    });
    t->start();
    return timer;
}

// A click where a user would click: a radio button on its indicator (a
// stretched radio's middle may lie outside its clickable part), anything
// else in the middle.
inline void Click(QAbstractButton* button) {
    if (qobject_cast<QRadioButton*>(button))
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    else
        QTest::mouseClick(button, Qt::LeftButton);
}

// Where a user presses a scroll bar's right (lower) arrow.
inline QPoint ArrowOf(QScrollBar* bar) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()
        ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar)
        .center();
}

// Lets the event loop run until it has nothing left to do and waits.
inline void RunUntilIdle(int ms = 30) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace guitest

#define ZR_GUI_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char** argv) {                                                              \
        guitest::IsolateUserSettings();                                                            \
        QApplication application(argc, argv);                                                      \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
