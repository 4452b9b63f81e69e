/*
 * Starts a program through QProcess, waits up to the timeout for it to end and returns its exit
 * code with all it wrote to standard output and standard error. With Display::None the child gets
 * this process's environment minus the variables that point Qt, X11 or Wayland at a display.
 */
#include "siblings/program_run.h"

#include <QProcess>
#include <QStringList>

namespace nb::test {

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, int timeoutMs,
                      Display display)
{
    QStringList arguments;
    for (const std::string& arg : args)
        arguments << QString::fromStdString(arg);
    QProcess process;
    if (display == Display::None) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(variable));
        process.setProcessEnvironment(environment);
    }
    process.start(QString::fromStdString(program), arguments);
    ProgramRun run;
    // On timeout the child is killed and reaped before its output is read, and exitCode stays -1,
    // as it also does after a crash.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.err = "(did not finish) ";
    } else if (process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    }
    run.out = process.readAllStandardOutput().toStdString();
    run.err += process.readAllStandardError().toStdString();
    return run;
}

} // namespace nb::test
