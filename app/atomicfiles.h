// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class QImage;

struct TFileContent {
    QString Path;
    QByteArray Bytes;
};

// Writes every file under a temporary name and renames it into place. When one fails,
// the files already renamed are removed again, so that nothing half-saved is left.
// Returns why it failed, or an empty text.
QString WriteFilesWhole(const std::vector<TFileContent>& files);

// The image as PNG bytes.
QByteArray PngBytes(const QImage& image);
