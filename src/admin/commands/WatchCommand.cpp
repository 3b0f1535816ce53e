// leavemsg-admin watch: announces each message that comes into MESSAGE.TXT.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "admin/commands/AdminCommands.h"
#include "admin/shared/CommandLine.h"
#include "admin/shared/MessageCommand.h"
#include "admin/shared/MessageSnapshot.h"
#include "admin/shared/MessageText.h"
#include "admin/shared/OutputBuffer.h"
#include "admin/shared/RecordFollower.h"
#include "admin/shared/WatchState.h"
#include "files/FileDescriptor.h"
#include "files/FileFailure.h"
#include "files/FileNames.h"
#include "files/RegularFile.h"
#include "files/TrustedPath.h"

namespace leavemsg::admin {

namespace {

constexpr std::string_view WatchHelp =
    "Usage: leavemsg-admin watch [--json] [--state FILE] [--exec CMD [ARG...]]\n"
    "Follows MESSAGE.TXT in the current folder and announces each message that a\n"
    "visitor leaves, once, in order, as soon as it is whole in the file. It goes on\n"
    "when the messages are deleted (at the desk or with delete and clear) and the\n"
    "file made again, and ends on Ctrl+C, SIGTERM or SIGHUP. The messages already\n"
    "there when it starts for the first time are not announced.\n\n"
    "  --json          one JSON object a line, as list --json-lines prints them,\n"
    "                  instead of a line for a person\n"
    "  --state FILE    remember in FILE which messages were announced, so that a\n"
    "                  watch started again goes on where this one ended: none\n"
    "                  repeated, none missed (run as root, the folders above FILE's\n"
    "                  own must be reached without a link, and only root or the\n"
    "                  user who ran sudo may be able to change them)\n"
    "  --exec CMD ...  run CMD (with the words after it as its arguments, no\n"
    "                  shell) for each message, the message as one JSON object on\n"
    "                  its standard input; one at a time, each waits for the one\n"
    "                  before. A CMD that cannot be run (not found in PATH, not\n"
    "                  executable) stops the watch before it starts, with status\n"
    "                  2; one that fails is reported on standard error and the\n"
    "                  watch goes on. Everything after --exec belongs to CMD.\n"
    "  --help          show this text and end\n\n"
    "Recipes for mail, desktop notices, a push service and a systemd unit are in\n"
    "docs/notify.md with the package's documents (/usr/share/doc/leavemsg/docs/).\n";

// Large enough that reading costs a few system calls per megabyte, small
// enough to stay in the cache; memory stays the same whatever the file holds.
constexpr std::size_t ReadBlock = 256 * 1024;

struct WatchOptions {
    bool json = false;
    std::optional<std::string> statePath;
    std::optional<MessageCommand> command;
};

// The signals that end the watch, taken as events so that a message being
// announced is finished and recorded first.
class EndSignals {
public:
    EndSignals() {
        sigemptyset(&signals_);
        for (const int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals_, number);
        if (::sigprocmask(SIG_BLOCK, &signals_, &before_) != 0) throw std::runtime_error(describeError(errno));
        descriptor_ = FileDescriptor(::signalfd(-1, &signals_, SFD_CLOEXEC | SFD_NONBLOCK));
        if (!descriptor_.isOpen()) throw std::runtime_error("no signal descriptor: " + describeError(errno));
        // A program run for a message may close its input early: that is its
        // business, reported by its status, not a signal that ends the watch.
        ::signal(SIGPIPE, SIG_IGN);
    }
    ~EndSignals() {
        ::signal(SIGPIPE, SIG_DFL);
        ::sigprocmask(SIG_SETMASK, &before_, nullptr);
    }
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    int descriptor() const { return descriptor_.get(); }

    // Takes the signals that came, so that none ends the program with its
    // default action once the old mask is back.
    void take() const {
        signalfd_siginfo signal{};
        while (::read(descriptor_.get(), &signal, sizeof signal) > 0 || errno == EINTR) {
        }
    }

private:
    sigset_t signals_{};
    sigset_t before_{};
    FileDescriptor descriptor_;
};

class Watch {
public:
    Watch(WatchOptions options, std::optional<WatchState> resumed)
        : options_(std::move(options)), resumed_(std::move(resumed)), announceWhatIsThere_(resumed_.has_value()) {
        if (options_.statePath) stateFile_.emplace(*options_.statePath);
    }

    int run() {
        const EndSignals endSignals;
        // The folder is watched before the first look, so nothing can come
        // between the look and the watch unseen.
        FileDescriptor events(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
        constexpr std::uint32_t Changes =
            IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR;
        if (!events.isOpen() || ::inotify_add_watch(events.get(), ".", Changes) < 0) {
            return failure("watch", "the folder cannot be watched: " + describeError(errno));
        }
        const std::uint64_t there = lookAndAnnounce(announceWhatIsThere_);
        std::cerr << "leavemsg-admin watch: watching " << MessageFileName << " (" << there
                  << (there == 1 ? " message" : " messages") << " there now)" << std::endl;

        std::array<pollfd, 2> waits{pollfd{events.get(), POLLIN, 0}, pollfd{endSignals.descriptor(), POLLIN, 0}};
        for (;;) {
            if (::poll(waits.data(), waits.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return failure("watch", describeError(errno));
            }
            if (waits[1].revents != 0) {
                endSignals.take();
                return 0;
            }
            if (waits[0].revents == 0) continue;
            const auto change = readChanges(events.get());
            if (!change) return failure("watch", "the folder is gone");
            if (*change) lookAndAnnounce(true);
        }
    }

private:
    // Takes every event waiting. Whether the message file may have changed,
    // or nothing when the folder itself is gone.
    std::optional<bool> readChanges(int events) {
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        bool changed = false;
        for (;;) {
            const ssize_t count = ::read(events, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) return changed;  // EAGAIN: all taken
            for (const char* at = buffer; at < buffer + count;) {
                inotify_event event;
                std::memcpy(&event, at, sizeof event);
                const std::string_view name(at + sizeof event, ::strnlen(at + sizeof event, event.len));
                at += sizeof event + event.len;
                if ((event.mask & IN_IGNORED) != 0) return std::nullopt;
                // Too many events at once: look in any case.
                if ((event.mask & IN_Q_OVERFLOW) != 0) changed = true;
                if (name != MessageFileName) continue;
                changed = true;
                if ((event.mask & (IN_DELETE | IN_MOVED_FROM)) != 0) deletedSinceLook_ = true;
            }
        }
    }

    // Looks at the file, announces the new records (when `announce`), and
    // returns how many records the file holds. A failure to read the file is
    // reported and the next change tries again.
    std::uint64_t lookAndAnnounce(bool announce) {
        try {
            look(announce);
        } catch (const FileFailure& failure) {
            if (failure.fileName() != MessageFileName) throw;
            std::cerr << "leavemsg-admin watch: " << failure.what() << "\n";
        }
        save(follower_.knownRecords().size());
        return follower_.knownRecords().size();
    }

    // The lock is held only while the file's length is taken: the records
    // within it stay as they are while they are read (see MessageSnapshot),
    // and a visitor's message never waits behind the watch.
    void look(bool announce) {
        MessageSnapshot now = takeMessageSnapshot(MessageFileName, std::nullopt);
        std::optional<FileGeneration> generation;
        if (now.file.isOpen()) generation = generationOf(now.file.get(), MessageFileName);

        if (resumed_) {
            resumeOn(generation);
        } else if (followed_.isOpen() && (deletedSinceLook_ || generation != followedGeneration_)) {
            // Nothing is added to the file followed any more: what came into
            // it after the last look is told first, then the new file is
            // matched to all that it held.
            readAndTell(followed_.get(), fileStateOf(followed_.get(), MessageFileName).length, announce);
            if (deletedSinceLook_ || !generation) {
                follower_.fileDeleted();
            } else {
                follower_.fileReplaced();
            }
        } else if (now.state.length < follower_.readFrom()) {
            follower_.fileCutShorter();
        }
        deletedSinceLook_ = false;
        followedGeneration_ = generation;
        // Keeping the file open keeps its inode from being used again for a
        // new file, and keeps what it held readable once it is replaced.
        followed_ = std::move(now.file);
        if (followed_.isOpen()) readAndTell(followed_.get(), now.state.length, announce);
    }

    // The first look of a watch that goes on from its state.
    void resumeOn(const std::optional<FileGeneration>& generation) {
        WatchState resumed = std::move(*resumed_);
        resumed_.reset();
        // No file: whatever it held is gone, also the records an earlier run knew.
        if (!generation) return;
        using Since = RecordFollower::Since;
        const Since since = !resumed.file ? Since::Unknown : *resumed.file == *generation ? Since::CutShorter : Since::Replaced;
        follower_ = RecordFollower(std::move(resumed.known), since);
    }

    // Reads the file on from where the follower stopped, up to `length`, in
    // blocks of a fixed size, telling each new record as it comes.
    void readAndTell(int descriptor, std::uint64_t length, bool announce) {
        std::string block;
        while (follower_.wantsMore() && follower_.readTo() < length) {
            const std::uint64_t from = follower_.readTo();
            block.resize(static_cast<std::size_t>(std::min<std::uint64_t>(ReadBlock, length - from)));
            const std::size_t got = readAt(descriptor, block, from);
            if (got == 0) break;  // cut shorter meanwhile
            const std::vector<FollowedRecord> records = follower_.take(std::string_view(block.data(), got));
            if (!announce) continue;
            for (const FollowedRecord& followed : records) {
                tell(followed);
                save(followed.number);
            }
        }
        follower_.reachedEnd();
    }

    static std::size_t readAt(int descriptor, std::string& block, std::uint64_t offset) {
        // Fewer bytes than the block when the file was cut shorter meanwhile.
        const ssize_t got = preadFully(descriptor, block.data(), block.size(), static_cast<off_t>(offset));
        if (got < 0) throw FileFailure::fromErrno(MessageFileName, FileFailure::Reason::ReadFailed, errno);
        return static_cast<std::size_t>(got);
    }

    void tell(const FollowedRecord& followed) {
        std::string text;
        if (options_.json || options_.command) {
            messageText_.appendJson(text, followed.number, followed.record, followed.id);
            text += '\n';
        } else {
            messageText_.appendOneLine(text, followed.number, followed.record);
        }
        if (!options_.command) {
            OutputBuffer output;
            output.text() = std::move(text);
            output.flush();
            return;
        }
        const std::string problem = options_.command->run(text);
        if (!problem.empty()) {
            std::cerr << "leavemsg-admin watch: message " << followed.number << ": " << options_.command->name() << " "
                      << problem << std::endl;
        }
    }

    // Records that the first `count` records of the file are told or known:
    // a line for each one more in the same file, the whole state otherwise.
    void save(std::size_t count) {
        if (!stateFile_) return;
        const auto& known = follower_.knownRecords();
        const FileGeneration file = followedGeneration_.value_or(FileGeneration{});
        if (!saved_ || saved_->revision != follower_.revision() || saved_->file != file || count < saved_->count) {
            stateFile_->rewrite(file, known, count);
            saved_ = Saved{follower_.revision(), file, count};
        } else if (count > saved_->count) {
            stateFile_->append(known, saved_->count, count);
            saved_->count = count;
        }
    }

    struct Saved {
        std::uint64_t revision;
        FileGeneration file;
        std::size_t count;
    };

    WatchOptions options_;
    std::optional<WatchState> resumed_;  // until the first look
    bool announceWhatIsThere_;
    RecordFollower follower_;
    const MessageText messageText_;
    FileDescriptor followed_;
    std::optional<FileGeneration> followedGeneration_;
    bool deletedSinceLook_ = false;
    std::optional<WatchStateFile> stateFile_;
    std::optional<Saved> saved_;
};

}  // namespace

int watchCommand(const Arguments& arguments) {
    enum Option : std::size_t { Json, State, Exec };
    // Everything after --exec is CMD's, its own options too.
    constexpr CommandOption Options[] = {{"--json"}, {"--state", true}, {"--exec", false, true}};
    CommandLine line = readCommandLine(arguments, Options);
    if (line.help) return showHelp(WatchHelp);
    if (line.wrong) {
        return usageError("watch", line.wrong->valueMissing ? "--state needs a file name" : "has no argument " + line.wrong->word);
    }
    if (!line.operands.empty()) return usageError("watch", "has no argument " + line.operands.front());

    WatchOptions watchOptions;
    watchOptions.json = line.has(Json);
    watchOptions.statePath = line.valueOf(State);
    if (line.has(Exec)) {
        if (line.rest.empty()) return usageError("watch", "--exec needs a command");
        watchOptions.command.emplace(std::move(line.rest));
        // Found out now, while someone is there to read it, not at each message.
        if (const auto problem = watchOptions.command->whyNotRunnable()) {
            std::cerr << "leavemsg-admin watch: " << watchOptions.command->name() << " cannot be run: " << *problem
                      << "\n";
            return 2;
        }
    }

    std::optional<WatchState> resumed;
    if (watchOptions.statePath) {
        // Root writes the state where it is told: only where no other user could point the name elsewhere.
        if (::geteuid() == 0) requireTrustedFolderOf(*watchOptions.statePath, invokingUsers());
        resumed = loadWatchState(*watchOptions.statePath);
    }
    Watch watch(std::move(watchOptions), std::move(resumed));
    return watch.run();
}

}  // namespace leavemsg::admin
