"""The desk as installed: leavemsg-admin -C DIR from another folder, the files it writes for the
folder's owner, and the program run as that owner in a folder laid out as the service lays it out
(the user's own, mode 0700); preview in an 80x25 terminal."""
import grp
import os
import pwd
import shlex
import shutil
import stat
import subprocess
import unittest

from tmuxdriver import LEAVEMSG, LEAVEMSG_ADMIN, ProgramTest, Session, record_bytes

SECRET = "Desk 7"
IS_ROOT = os.geteuid() == 0


class ThrowawayUser:
    """A system user with no login shell, made for one test and removed after it (root only)."""

    def __init__(self):
        self.name = "lmsgdesk%d" % os.getpid()
        subprocess.run(["useradd", "--system", "--no-create-home", "--user-group",
                        "--shell", "/usr/sbin/nologin", self.name], check=True, capture_output=True)
        entry = pwd.getpwnam(self.name)
        self.uid, self.gid = entry.pw_uid, entry.pw_gid

    def run_as(self, command):
        """A shell command line that runs `command` (a list) as this user, as the service would."""
        return " ".join(shlex.quote(word) for word in [
            "setpriv", "--reuid", str(self.uid), "--regid", str(self.gid), "--clear-groups",
            "env", "-i", "TERM=xterm-256color", *command])

    def remove(self):
        subprocess.run(["userdel", self.name], capture_output=True)
        try:
            grp.getgrnam(self.name)
            subprocess.run(["groupdel", self.name], capture_output=True)
        except KeyError:
            pass


class DeskFolderTest(ProgramTest):
    def setUp(self):
        super().setUp()
        # The desk's folder, and somewhere else to stand.
        self.desk = os.path.join(self.folder, "desk")
        self.elsewhere = os.path.join(self.folder, "elsewhere")
        os.mkdir(self.desk, 0o700)
        os.mkdir(self.elsewhere)
        self.user = None

    def tearDown(self):
        super().tearDown()
        if self.user:
            self.user.remove()

    def admin(self, *arguments, cwd=None):
        return subprocess.run([LEAVEMSG_ADMIN, *arguments], cwd=cwd or self.elsewhere, capture_output=True,
                              stdin=subprocess.DEVNULL, text=True, timeout=30)

    def in_desk(self, name):
        return os.path.join(self.desk, name)

    def make_user_own_desk(self):
        """The desk's folder given to a throwaway user, and copies of the programs that user can
        run wherever the build folder is."""
        self.user = ThrowawayUser()
        os.chown(self.desk, self.user.uid, self.user.gid)
        os.chmod(self.folder, 0o755)  # so the user can reach its folder inside the scratch folder
        programs = os.path.join(self.folder, "bin")
        os.mkdir(programs, 0o755)
        for program in (LEAVEMSG, LEAVEMSG_ADMIN):
            shutil.copy(program, programs)
        self.users_leavemsg = os.path.join(programs, os.path.basename(LEAVEMSG))
        self.users_admin = os.path.join(programs, os.path.basename(LEAVEMSG_ADMIN))

    def assert_owned_0600(self, name, uid, gid):
        status = os.stat(self.in_desk(name))
        self.assertEqual((status.st_uid, status.st_gid), (uid, gid), name)
        self.assertEqual(stat.S_IMODE(status.st_mode), 0o600, name)

    def type_password_twice(self, s):
        s.wait_for_text("New password for the private menu:")
        s.literal(SECRET)
        s.keys("Enter")
        s.wait_for_text("The same password again:")
        s.literal(SECRET)
        s.keys("Enter")
        self.assertEqual(s.exit_status(), 0)

    # -C from another folder

    def test_commands_work_on_the_folder_given_with_C(self):
        with open(self.in_desk("MESSAGE.TXT"), "wb") as f:
            f.write(record_bytes("Front desk", "03/05/26", "0907", ["Parcel arrived"]))
        listed = self.admin("-C", self.desk, "list")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertIn("Front desk", listed.stdout)
        self.assertIn("Parcel arrived", listed.stdout)

        made = self.admin("-C", self.desk, "splash")
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertEqual(len(self.read("desk/USR.SCR")), 4007)
        self.assertEqual(os.listdir(self.elsewhere), [])
        self.assert_owned_0600("USR.SCR", os.geteuid(), os.stat(self.desk).st_gid)

        # A relative folder counts from the one before it, as with git -C.
        chained = self.admin("-C", self.folder, "-C", "desk", "list", "--json", cwd="/")
        self.assertEqual(chained.returncode, 0, chained.stderr)
        self.assertIn('"sender"', chained.stdout)

        s = self.start(" ".join(shlex.quote(w) for w in [LEAVEMSG_ADMIN, "-C", self.desk, "passwd"]))
        self.type_password_twice(s)
        self.assertTrue(self.read("desk/PW.TXT").startswith(b'"$y$'))
        self.assertFalse(self.exists("PW.TXT"))

    def test_a_folder_that_is_not_there_or_not_given(self):
        cases = [
            (["-C", os.path.join(self.folder, "nowhere"), "splash"], 1,
             "leavemsg-admin: cannot work in the folder %s: No such file or directory" % os.path.join(self.folder, "nowhere")),
            (["-C", os.path.join(self.desk, "..", "nowhere"), "list"], 1, "No such file or directory"),
            (["-C"], 2, "leavemsg-admin: -C needs a folder"),
            (["-C", self.desk], 2, "leavemsg-admin: a command is needed"),
        ]
        for arguments, status, message in cases:
            with self.subTest(arguments=arguments):
                result = self.admin(*arguments)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual(os.listdir(self.elsewhere), [])
                self.assertEqual(os.listdir(self.desk), [])

    # Root in a folder another user owns

    @unittest.skipUnless(IS_ROOT, "the checks are those of a command run as root")
    def test_as_root_no_link_the_folders_owner_made_is_followed(self):
        self.make_user_own_desk()
        target = os.path.join(self.folder, "target")
        os.mkdir(target, 0o755)
        with open(os.path.join(target, "MESSAGE.TXT"), "wb") as f:
            f.write(record_bytes("Other desk", "03/05/26", "0907", ["Keep me"]))
        kept = os.listdir(target)
        link = os.path.join(self.desk, "linked")
        os.symlink(target, link)
        for command in (["splash"], ["clear"], ["list"], ["delete", "1"]):
            with self.subTest(command=command):
                result = self.admin("-C", link, *command)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("cannot work in the folder %s: it is a symbolic link, which is not followed as root"
                              % link, result.stderr)
                self.assertEqual(sorted(os.listdir(target)), sorted(kept))
        self.assertIn(b"Keep me", self.read("target/MESSAGE.TXT"))

        # A link the user left in the desk, to a file only root may read, is no picture for root.
        secret = os.path.join(self.folder, "secret.txt")
        with open(secret, "w") as f:
            f.write("private key\n")
        os.chmod(secret, 0o600)
        os.symlink(secret, self.in_desk("logo.txt"))
        for command in (["splash", "logo.txt"], ["preview", "logo.txt"]):
            with self.subTest(command=command):
                result = self.admin("-C", self.desk, *command)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("logo.txt: the folder . can be changed by another user", result.stderr)
                self.assertNotIn("private key", result.stdout)
        self.assertFalse(os.path.exists(self.in_desk("USR.SCR")))

        # The folder's owner swaps the desk for a link to the other folder and back, as fast as it
        # can, while root writes the splash again and again: nothing ever lands in the target.
        swap_link, kept_aside = os.path.join(self.folder, "swap"), os.path.join(self.folder, "kept")
        os.symlink(target, swap_link)
        swapper = subprocess.Popen(["python3", "-c", (
            "import os, sys\n"
            "desk, kept, link = sys.argv[1:]\n"
            "while True:\n"
            "    os.rename(desk, kept); os.rename(link, desk); os.rename(desk, link); os.rename(kept, desk)\n"),
            self.desk, kept_aside, swap_link])
        try:
            written = sum(self.admin("-C", self.desk, "splash").returncode == 0 for _ in range(300))
        finally:
            swapper.kill()
            swapper.wait()
        if os.path.lexists(kept_aside):  # killed with the desk put aside
            if os.path.islink(self.desk):
                os.rename(self.desk, swap_link)
            os.rename(kept_aside, self.desk)
        self.assertEqual(sorted(os.listdir(target)), sorted(kept))
        self.assertGreater(written, 0)
        os.unlink(self.in_desk("USR.SCR"))

        # A desk folder that others may write is refused as a whole.
        os.chmod(self.desk, 0o777)
        result = self.admin("-C", self.desk, "splash")
        self.assertEqual(result.returncode, 1)
        self.assertIn("it can be written by others than its owner (mode 777)", result.stderr)
        self.assertFalse(os.path.exists(self.in_desk("USR.SCR")))

    # Files for the folder's owner

    @unittest.skipUnless(IS_ROOT, "giving files to another user needs root")
    def test_as_root_the_files_belong_to_the_folders_owner(self):
        self.make_user_own_desk()
        made = self.admin("-C", self.desk, "splash")
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assert_owned_0600("USR.SCR", self.user.uid, self.user.gid)

        s = self.start(" ".join(shlex.quote(w) for w in [LEAVEMSG_ADMIN, "-C", self.desk, "passwd"]))
        self.type_password_twice(s)
        self.assert_owned_0600("PW.TXT", self.user.uid, self.user.gid)

        # A replaced file is given to the owner again, whoever owned the old one.
        os.chown(self.in_desk("USR.SCR"), 0, 0)
        self.assertEqual(self.admin("-C", self.desk, "splash").returncode, 0)
        self.assert_owned_0600("USR.SCR", self.user.uid, self.user.gid)

    @unittest.skipUnless(IS_ROOT, "running as another user needs root")
    def test_another_users_folder_is_refused_and_nothing_written(self):
        self.make_user_own_desk()
        root_folder = os.path.join(self.folder, "roots")
        os.mkdir(root_folder, 0o777)  # writable by the user, but root's
        result = subprocess.run(
            ["setpriv", "--reuid", str(self.user.uid), "--regid", str(self.user.gid), "--clear-groups",
             self.users_admin, "-C", root_folder, "splash"],
            capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("leavemsg-admin splash: this folder belongs to root", result.stderr)
        self.assertIn("run the command as root", result.stderr)
        self.assertEqual(os.listdir(root_folder), [])

        # passwd, at a terminal, refuses before it asks for anything.
        s = self.start(self.user.run_as([self.users_admin, "-C", root_folder, "passwd"]))
        self.assertEqual(s.exit_status(), 1)
        screen = s.screen()
        self.assertIn("leavemsg-admin passwd: this folder belongs to root", screen)
        self.assertNotIn("New password", screen)
        self.assertEqual(os.listdir(root_folder), [])

    @unittest.skipUnless(IS_ROOT, "running as another user needs root")
    def test_the_desk_runs_as_the_folders_owner_on_files_root_made(self):
        # As the service has it: the user's own folder, mode 0700; the owner made the splash
        # and the password as root with -C.
        self.make_user_own_desk()
        self.assertEqual(self.admin("-C", self.desk, "splash").returncode, 0)
        s = self.start(" ".join(shlex.quote(w) for w in [LEAVEMSG_ADMIN, "-C", self.desk, "passwd"]))
        self.type_password_twice(s)

        desk = Session(self.user.run_as([self.users_leavemsg]), self.desk, name="desk")
        self.sessions.append(desk)
        desk.wait_for(lambda rows: "LEAVE A MESSAGE" in rows[3], timeout=15, what="the main screen")
        for text in ("Ann", "Lab 2", "3pm", "ext 42"):
            desk.literal(text)
            desk.keys("Enter")
        desk.wait_for(lambda rows: "ext 42" in rows[20], what="the status panel filled in")
        desk.leave_message("Courier")
        desk.wait_for(lambda rows: "Number of Messages: 1" in rows[20], what="the count of 1")
        self.assert_owned_0600("MESSAGE.TXT", self.user.uid, self.user.gid)

        # The password file root made is one the desk trusts: it is the desk user's own.
        desk.literal("M")
        desk.wait_for(lambda rows: "Enter your Password:" in rows[18], what="the password prompt")
        desk.literal(SECRET)
        desk.keys("Enter")
        desk.wait_for(lambda rows: rows[16][3:75].startswith("<R>ead,<D>elete"), what="the private menu")

        listed = self.admin("-C", self.desk, "list")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertIn("Courier", listed.stdout)


class PreviewFitsTest(ProgramTest):
    def test_preview_keeps_the_first_row_of_an_80x25_terminal(self):
        self.write("rows.txt", "".join("Row %d\n" % row for row in range(1, 26)))
        made = subprocess.run([LEAVEMSG_ADMIN, "splash", "rows.txt"], cwd=self.folder, capture_output=True)
        self.assertEqual(made.returncode, 0, made.stderr)

        s = self.start(shlex.quote(LEAVEMSG_ADMIN) + " preview")
        self.assertEqual(s.exit_status(), 0)
        rows = s.rows()
        self.assertEqual(rows[0].rstrip(), "Row 1")
        self.assertEqual(rows[24].rstrip(), "Row 25")

        # Into a pipe it is 25 whole lines.
        piped = subprocess.run([LEAVEMSG_ADMIN, "preview"], cwd=self.folder, capture_output=True, text=True)
        self.assertEqual(piped.returncode, 0, piped.stderr)
        self.assertEqual(piped.stdout.count("\n"), 25)
        self.assertTrue(piped.stdout.endswith("\x1b[0m\n"))


if __name__ == "__main__":
    unittest.main()
