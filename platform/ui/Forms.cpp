/*
 * Wraps Qt dialogs as forms and lets the platform's message queue run inside Qt's event loop.
 * JoinMessageLoops connects the two as soon as an application object exists, and
 * InitializeUserInterface makes that object when a form needs it and there is none. The functions
 * that touch widgets first check that they run on the application's thread.
 */
#include "platform/ui/Forms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include "platform/rtl/Reporting.h"
#include "platform/rtl/Thread.h"

namespace corvane {
namespace {

/// Runs whenever a Qt application object comes to life, whoever makes it.
void JoinMessageLoops() {
    QCoreApplication* application = QCoreApplication::instance();
    // Qt calls a startup function at once if the application already exists, which may be on
    // another thread.
    if (application->thread() != QThread::currentThread())
        return;
    const auto wake = [application] { QMetaObject::invokeMethod(application, ProcessMessages, Qt::QueuedConnection); };
    SetMessageWakeHandler(wake);
    // The handler holds a bare pointer to the application, so it is removed when that is
    // destroyed.
    qAddPostRoutine([] { SetMessageWakeHandler(nullptr); });
    // Handles messages that were queued before there was a handler.
    wake();
}

bool IsUIThread() {
    return QCoreApplication::instance() && QCoreApplication::instance()->thread() == QThread::currentThread();
}

bool HasWidgets() {
    return IsUIThread() && qobject_cast<QApplication*>(QCoreApplication::instance());
}

bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(JoinMessageLoops)

void InitializeUserInterface() {
    if (!QCoreApplication::instance() && IsMainThread()) {
        // Checked beforehand because QApplication aborts the process when it finds no display,
        // which could not be caught.
        if (!HasDisplay())
            throw EUserInterfaceError("A form cannot be made without a display!\nSet DISPLAY or QT_QPA_PLATFORM.");
        // Static because QApplication keeps referring to both for as long as it lives.
        static int argumentCount = 1;
        static char* arguments[] = {program_invocation_name, nullptr};
        // Never destroyed: at exit, much of what its destructor needs is already gone.
        new QApplication(argumentCount, arguments);
    }
    // Also refuses an application without widgets, such as a plain QCoreApplication.
    if (!HasWidgets())
        throw EUserInterfaceError("A form can only be made on the thread of the QApplication!");
}

void ProcessUIMessages() {
    if (IsUIThread())
        QCoreApplication::processEvents();
    ProcessMessages();
}

HWND GetActiveFormHandle() {
    const QWidget* window = HasWidgets() ? QApplication::activeWindow() : nullptr;
    return window ? HWND{window->winId()} : HWND::None;
}

HWND GetMainFormHandle() {
    HWND oldest = HWND::None;
    if (HasWidgets())
        for (const QWindow* window : QApplication::topLevelWindows())  // newest first
            if (window->isVisible())
                oldest = HWND{window->winId()};
    return oldest;
}

TForm::TForm(TComponent* owner, void (*setUp)(QDialog&)) : TComponent(owner) {
    // Must come first: Qt aborts when a widget is made before the QApplication.
    InitializeUserInterface();
    FWindow = std::make_unique<QDialog>();
    setUp(*FWindow);
}

TForm::~TForm() = default;

void TForm::ShowModal() {
    // Centers on the free part of the screen: for 1920x1040 at the origin and a 400x300 window,
    // (959,519) minus (199,149) gives (760,370).
    FWindow->move(FWindow->screen()->availableGeometry().center() - FWindow->rect().center());
    FWindow->exec();
}

void TForm::Close() {
    // Ends the exec in ShowModal. The dialog is only hidden and lives on until the form is
    // destroyed.
    FWindow->reject();
}

void TForm::SetOnClick(const char* buttonName, TNotifyEvent handler) {
    const auto* button = FWindow->findChild<QAbstractButton*>(buttonName);
    CvAssert(button != nullptr, "The form has no such button!");
    // Every call adds a handler and replaces none. The connection ends with the button, which
    // FWindow owns, so the captured form is still there when it fires.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [this, onClick = std::move(handler)] { ReportingFailure([&] { onClick(*this); }); });
}

}  // namespace corvane
