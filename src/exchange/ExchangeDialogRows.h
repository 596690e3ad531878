#pragma once

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The rows the export and the import dialogs share, so that both name a file and close
// alike: the path of the file with a Browse button, and the two buttons at the foot.
namespace vt::exchange {

struct FileRow {
    QLineEdit* path = nullptr;
    QPushButton* browse = nullptr;
};

// The caption over the path's box, the Browse button beside the box.
inline FileRow addFileRow(QWidget* dialog, QBoxLayout* layout, const QString& caption) {
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(caption, dialog), 0, 0, 1, 2);
    FileRow row;
    row.path = new QLineEdit(dialog);
    row.path->setObjectName(QStringLiteral("fileEdit"));
    grid->addWidget(row.path, 1, 0);
    row.browse = new QPushButton(QStringLiteral("&Browse..."), dialog);
    row.browse->setObjectName(QStringLiteral("browseButton"));
    grid->addWidget(row.browse, 1, 1);
    layout->addLayout(grid);
    return row;
}

// The button that does the dialog's work, which is returned, and beside it the one that
// leaves the dialog with nothing done.
inline QPushButton* addClosingButtons(QDialog* dialog, QBoxLayout* layout,
                                      const QString& workCaption, const char* workName,
                                      const QString& leaveCaption, const char* leaveName) {
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* work = buttons->addButton(workCaption, QDialogButtonBox::AcceptRole);
    work->setObjectName(QString::fromLatin1(workName));
    QPushButton* leave = buttons->addButton(leaveCaption, QDialogButtonBox::RejectRole);
    leave->setObjectName(QString::fromLatin1(leaveName));
    QObject::connect(leave, &QPushButton::clicked, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return work;
}

}  // namespace vt::exchange
