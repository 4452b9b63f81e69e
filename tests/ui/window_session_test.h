#pragma once
// Runs the cashing window as the module does, inside the application's
// loop as in a host, on a test workstation.
#include "common/scripted_ui.h"
#include "module/note_batch_session.h"
#include "notebatch/workstation.h"
#include "ui/note_batch_window.h"
#include "ui/qt_user_interface.h"

#include <QCoreApplication>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace nb::test {

// The check-mark pictures are opened from the current folder, as the suite
// opens them: the workstation folder is made current for the test.
class WindowSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"Bitmap1.bmp", "Bitmap2.bmp", "Bitmap3.bmp"}) {
            QImage picture(13, 13, QImage::Format_RGB32);
            picture.fill(Qt::white);
            ASSERT_TRUE(picture.save(QString::fromStdString(ws.dir() + name)));
        }
        previousFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(ws.dir());
    }
    void TearDown() override { std::filesystem::current_path(previousFolder_); }

    // `whileShown` runs once the window is up.
    module::SessionResult run(std::function<void(ui::NoteBatchWindow&)> whileShown)
    {
        module::SessionResult result;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* window = qobject_cast<ui::NoteBatchWindow*>(ui.window());
            if (window && window->isVisible()) {
                poll.stop();
                whileShown(*window);
            }
        });
        QTimer::singleShot(0, [&] {
            poll.start();
            result = module::runCashingWindow({ui, ws.user, search, ws.dir(), ws.clock});
            poll.stop();
            QCoreApplication::exit(0);
        });
        QCoreApplication::exec();
        return result;
    }

    Workstation ws;
    ScriptedWindowUi ui;
    SearchState search;

private:
    std::filesystem::path previousFolder_;
};

} // namespace nb::test
