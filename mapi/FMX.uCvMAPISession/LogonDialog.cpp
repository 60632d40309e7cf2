#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "mapi/FMX.uCvMAPISession.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Forms.h"

namespace corvane {

HRESULT TCvMAPISession::ShowLogonDialog(ICvMAPISession& session, std::string_view profiles, bool askPassword,
                                        std::string& profile, std::string& password) {
    return ComponentSafeCall([&] {
        InitializeUserInterface();
        const HWND parent = OleCall(TComPtr(&session), &ICvMAPISession::Get_ParentWindowHandle);
        QDialog dialog(QWidget::find(static_cast<WId>(parent)));
        dialog.setObjectName("LogonDialog");
        dialog.setWindowTitle(profiles.empty() ? "Enter Password" : "Choose Profile");
        auto& layout = *new QFormLayout(&dialog);
        // Each field exists only when the dialog asks for it, so that nothing stands unplaced in the dialog.
        QComboBox* names = nullptr;
        if (!profiles.empty()) {
            names = new QComboBox(&dialog);
            names->setObjectName("cbxProfile");
            for (const std::string_view name : CvTokenize(profiles, '\n'))
                names->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
            names->setCurrentText(QString::fromStdString(profile));
            layout.addRow("Profile Name:", names);
        }
        QLineEdit* secret = nullptr;
        if (askPassword) {
            secret = new QLineEdit(&dialog);
            secret->setObjectName("edtPassword");
            secret->setEchoMode(QLineEdit::Password);
            layout.addRow(names ? "Password:" : QString::fromStdString(Concat("Password for ", profile, ":")), secret);
        }
        auto& buttons = *new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(&buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(&buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout.addRow(&buttons);
        if (dialog.exec() != QDialog::Accepted) {
            profile.clear();
            return;
        }
        if (names)
            profile = names->currentText().toStdString();
        if (secret)
            password = secret->text().toStdString();
    });
}

}  // namespace corvane
