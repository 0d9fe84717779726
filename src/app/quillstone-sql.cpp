// quillstone-sql: runs Oracle SQL and SQL*Plus line commands from standard input or a file
// against a connect identifier and prints what SQL*Plus prints.
//
//   quillstone-sql [-S] user@identifier [script.sql]            (asks "Enter password:")
//   quillstone-sql [-S] user/password@identifier [script.sql]
//   quillstone-sql [-S] "user@identifier as sysdba" [script.sql]
//   quillstone-sql [-S] /nolog [script.sql]                     (CONNECT in the input)

#include "platform/db/qzconnection.h"
#include "platform/db/qzdbdriver.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzsqlrunner.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/db/sample/scheduler/schedulerthread.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// Whether standard input holds more at once (or its end): until it runs dry the answers wait
// in the output buffer, so that a script piped in is not written out statement by statement,
// while something that waits for each answer gets it before the tool waits for input.
// One line of standard input with its end of line; empty at the end of the input. On Unix
// read straight from C's buffered stream: QFile asks the stream for its position after
// every line, a system call a line. NULs stay in the line either way.
QByteArray InputLine(QFile& in)
{
#ifdef Q_OS_WIN
    return in.readLine();
#else
    Q_UNUSED(in);
    static char* buffer = nullptr;
    static size_t room = 0;
    const ssize_t length = ::getline(&buffer, &room, stdin);
    return length > 0 ? QByteArray(buffer, length) : QByteArray();
#endif
}

bool InputPending()
{
#ifdef Q_OS_WIN
    return false;
#else
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return ::poll(&input, 1, 0) > 0 && (input.revents & (POLLIN | POLLHUP)) != 0;
#endif
}

// Keeps a terminal on standard input from echoing while it lives, so that a typed password
// is not shown; nothing when standard input is a pipe or a file.
class EchoOff
{
public:
    EchoOff()
    {
#ifdef Q_OS_WIN
        m_input = GetStdHandle(STD_INPUT_HANDLE);
        DWORD mode = 0;
        if (GetConsoleMode(m_input, &mode)) {
            m_saved = mode;
            m_active = SetConsoleMode(m_input, mode & ~ENABLE_ECHO_INPUT) != 0;
        }
#else
        if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &m_saved) == 0) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
#endif
    }
    ~EchoOff()
    {
        if (!m_active)
            return;
#ifdef Q_OS_WIN
        SetConsoleMode(m_input, m_saved);
#else
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
#endif
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

    // Whether a terminal's echo was turned off (its Enter then shows no line break).
    bool active() const
    {
        return m_active;
    }

private:
    bool m_active = false;
#ifdef Q_OS_WIN
    HANDLE m_input = nullptr;
    DWORD m_saved = 0;
#else
    termios m_saved{};
#endif
};

// Ctrl+C as SQL*Plus takes it: while a call runs it cancels that call (which fails with
// ORA-01013, the session kept); at the prompt it ends the tool.
class InterruptKey
{
public:
    explicit InterruptKey(TqzConnection& connection)
        : m_connection(connection)
    {
        s_key = this;
#ifdef Q_OS_WIN
        SetConsoleCtrlHandler(&InterruptKey::handler, TRUE);
#else
        // The handler only writes a byte; a thread of its own does the rest.
        if (::pipe(m_pipe) != 0)
            return;
        m_watcher = std::thread([this] { watch(); });
        struct sigaction action
        {
        };
        action.sa_handler = &InterruptKey::handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &action, nullptr);
#endif
    }
    ~InterruptKey()
    {
#ifdef Q_OS_WIN
        SetConsoleCtrlHandler(&InterruptKey::handler, FALSE);
#else
        if (m_watcher.joinable()) {
            ::signal(SIGINT, SIG_DFL);
            const char end = 0;
            [[maybe_unused]] const ssize_t written = ::write(m_pipe[1], &end, 1);
            m_watcher.join();
            ::close(m_pipe[0]);
            ::close(m_pipe[1]);
        }
#endif
        s_key = nullptr;
    }
    InterruptKey(const InterruptKey&) = delete;
    InterruptKey& operator=(const InterruptKey&) = delete;

    // The tool waits for a line of input (true) or works (false).
    void atPrompt(bool waiting)
    {
        m_atPrompt.store(waiting);
    }
    // The tool waits for job runs to end: the key stops them.
    void waitingForJobRuns()
    {
        m_atPrompt.store(false);
        m_jobRuns.store(true);
    }
    bool jobRunsStopped() const
    {
        return m_jobRunsStopped.load();
    }

private:
    // Whether the key was taken (a call cancelled) rather than left to end the tool.
    bool pressed()
    {
        if (m_atPrompt.load())
            return false;
        if (m_jobRuns.load()) {
            m_jobRunsStopped.store(true);
            qzdb::EndJobRuns(true);
            return true;
        }
        m_connection.breakExecution();
        return true;
    }
#ifdef Q_OS_WIN
    static BOOL WINAPI handler(DWORD type)
    {
        return type == CTRL_C_EVENT && s_key && s_key->pressed() ? TRUE : FALSE;
    }
#else
    static void handler(int)
    {
        const int saved = errno;
        const char key = 1;
        if (s_key) {
            [[maybe_unused]] const ssize_t written = ::write(s_key->m_pipe[1], &key, 1);
        }
        errno = saved;
    }
    void watch()
    {
        char key = 0;
        while (::read(m_pipe[0], &key, 1) == 1 && key == 1) {
            if (!pressed()) {
                ::signal(SIGINT, SIG_DFL);
                ::raise(SIGINT);
            }
        }
    }
    int m_pipe[2] = {-1, -1};
    std::thread m_watcher;
#endif
    TqzConnection& m_connection;
    std::atomic<bool> m_atPrompt{true};
    std::atomic<bool> m_jobRuns{false};
    std::atomic<bool> m_jobRunsStopped{false};
    static inline InterruptKey* s_key = nullptr;
};

// One line of standard input without its line break; none at its end.
std::optional<QString> readInputLine(QFile& in)
{
    const QByteArray line = InputLine(in);
    if (line.isEmpty())
        return std::nullopt;
    QString text = QString::fromUtf8(line);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// Standard output that took nothing more (a full disk, a closed pipe) cuts the answers short:
// a failure, said on standard error with its cause.
bool OutputFailed(QTextStream& out)
{
    out.flush();
    if (out.status() != QTextStream::WriteFailed)
        return false;
    QTextStream err(stderr);
    err << "quillstone-sql: cannot write standard output: "
        << (out.device() ? out.device()->errorString() : QStringLiteral("write error")) << "\n";
    return true;
}

// Job runs this program started that go on in the background (RUN_JOB with
// use_current_session FALSE) would be cut by its end: it waits for them, saying so on standard
// error, and Ctrl+C stops them.
void AwaitJobRuns(InterruptKey& key)
{
    const int runs = qzdb::JobRunsGoing();
    if (runs == 0)
        return;
    qzdb::EndJobRuns(false);
    key.waitingForJobRuns();
    QTextStream err(stderr);
    err << "quillstone-sql: waiting for " << runs << (runs == 1 ? " job run" : " job runs")
        << " to end (Ctrl+C stops " << (runs == 1 ? "it" : "them") << ")\n";
    err.flush();
    while (qzdb::JobRunsGoing() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    err << (key.jobRunsStopped() ? "quillstone-sql: job runs stopped\n" : "quillstone-sql: job runs ended\n");
}

int usage()
{
    QTextStream err(stderr);
    err << "Usage: quillstone-sql [-S] user[/password]@identifier|/nolog [script.sql]\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qzdb::registerSampleDriver();
    // A run this program took from a shared file would be cut when it ends, at any moment.
    sample::scheduler::SetScheduledRunsOnFiles(false);
    QStringList args = app.arguments().mid(1);
    bool silent = false;
    if (!args.isEmpty() && args.first().compare(QLatin1String("-S"), Qt::CaseInsensitive) == 0) {
        silent = true;
        args.removeFirst();
    }
    if (args.isEmpty() || args.size() > 2)
        return usage();

    // Without a logon the session starts unconnected: CONNECT in the input logs on, so that
    // no password need stand among the arguments.
    const bool noLog = args.first().compare(QLatin1String("/nolog"), Qt::CaseInsensitive) == 0;
    const std::optional<TqzSqlPlusLogon> logon = noLog ? std::nullopt : ParseSqlPlusLogon(args.first());
    if (!noLog && (!logon || logon->database.isEmpty()))
        return usage();

    QTextStream out(stdout);
    // Standard input gives the password first, when it is asked for, and then the statements.
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 1;
    TqzConnection connection;
    InterruptKey interruptKey(connection);
    if (!noLog) {
        QString password = logon->password;
        if (!logon->passwordGiven) {
            out << "Enter password: ";
            out.flush();
            {
                const EchoOff quiet;
                password = readInputLine(in).value_or(QString());
                if (quiet.active())
                    out << "\n";
            }
            if (password.isEmpty()) {
                out << "ERROR:\nORA-01005: null password given; logon denied\n\n";
                return 1;
            }
        }

        connection.setParam(QStringLiteral("User_Name"), logon->user);
        connection.setParam(QStringLiteral("Password"), password);
        connection.setParam(QStringLiteral("Database"), logon->database);
        connection.setParam(QStringLiteral("AuthMode"), logon->authMode);
        connection.setParam(QStringLiteral("OSAuthent"), QStringLiteral("No"));

        try {
            connection.open();
        } catch (const EDatabaseError& e) {
            out << "ERROR:\n" << e.message() << "\n\n";
            return 1;
        }
        if (!silent)
            out << "Connected.\n";
    }

    TqzSqlRunner runner(connection);
    // ACCEPT and substitution variables take their answers from the lines of the input that
    // follow, as SQL*Plus does (a script run with @ reads them from the input, not itself).
    runner.setInputReader([&in, &interruptKey] {
        interruptKey.atPrompt(true);
        std::optional<QString> line = readInputLine(in);
        interruptKey.atPrompt(false);
        return line;
    });
    interruptKey.atPrompt(false);
    if (args.size() == 2) {
        // "@script" as SQL*Plus takes it, and a name without a suffix means .sql.
        QString path = args.at(1);
        if (path.startsWith(QLatin1Char('@')))
            path.remove(0, 1);
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".sql");
        QFile file(path);
        if (qzdb::isOpenDatabaseFile(path) || !file.open(QIODevice::ReadOnly)) {
            out << "SP2-0310: unable to open file \"" << path << "\"\n";
            return 1;
        }
        runner.run(QString::fromUtf8(file.readAll()), out);
    } else {
        // Each statement runs as soon as its last line has come, so that the tool can be
        // driven through a pipe by something that waits for each answer.
        while (true) {
            if (!InputPending())
                out.flush();
            interruptKey.atPrompt(true);
            const QByteArray line = InputLine(in);
            interruptKey.atPrompt(false);
            if (line.isEmpty())
                break;
            QString text = QString::fromUtf8(line);
            if (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            if (!runner.feedLine(text, out))
                break;
        }
        runner.finishInput(out);
    }
    // Leaving commits, as SQL*Plus does (EXIT ROLLBACK rolls back).
    runner.endSession(out);
    out.flush();
    AwaitJobRuns(interruptKey);
    connection.close();
    if (OutputFailed(out))
        return 1;
    // Errors of statements leave the status alone (only EXIT gives another); output that was
    // lost does not.
    return runner.exitCode().value_or(runner.outputFailures() > 0 ? 1 : 0);
}
