// C at the private menu: a new password, typed once on the menu line.
#include "console/Console.h"
#include "console/PcColours.h"
#include "screens/ScreenPens.h"
#include "files/FileFailure.h"
#include "files/FileNames.h"
#include "owner/OwnerScreenSteps.h"
#include "owner/OwnerScreens.h"
#include "files/PasswordFile.h"
#include "files/SecretText.h"

namespace leavemsg {

State runChangePassword(Session& session) {
    Console& console = session.console;
    writeAt(console, Pen::Label, MenuLineRow, MenuAreaColumn, blanks(MenuLineClearLength));
    console.moveCursor(MenuLineRow, NewPasswordPromptColumn);
    console.writeText("Type in a New Password and Press ENTER to continue: ");

    // Typed from column 58 as masking characters, red on red, as at the gate;
    // after Enter the masks go, also those past the menu line's end.
    setPen(console, Pen::Password);
    {
        SecretText newPassword;
        console.readLine("", LineEcho::Masked, newPassword.buffer(), EchoAfterLine::Removed);
        setPen(console, Pen::Label);
        if (newPassword.text().empty()) {
            // Enter alone would open the menu to anyone: the old password stays.
            console.beep();
            return State::DrawMenuLine;
        }
        try {
            PasswordFile::storePassword(newPassword.text(), PasswordFileName);
        } catch (const FileFailure& failure) {
            // Only the folder's flush failed, after the new PW.TXT took the
            // old one's place: the new password is in force, so the owner
            // goes on at the menu as after any change.
            if (failure.reason() != FileFailure::Reason::NotFlushed) throw;
        }
    }
    return State::DrawMenuLine;
}

}  // namespace leavemsg
