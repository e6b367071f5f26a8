// SPDX-License-Identifier: MIT
#include "atomicfiles.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSaveFile>

namespace {

// Writes byte arrays to files through QSaveFile, which keeps the data in a temporary file until
// commit() renames it over the target; the first failure in a list ends the writing and removes
// the files before it.
QString WriteOne(const TFileContent& file) {
    QSaveFile out(file.Path);
    // A short write counts as a failure too. Without commit() the temporary is discarded and the
    // target stays as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(file.Bytes) != file.Bytes.size() ||
        !out.commit()) {
        return QStringLiteral("Cannot write %1: %2").arg(file.Path, out.errorString());
    }
    return {};
}

}  // namespace

QString WriteFilesWhole(const std::vector<TFileContent>& files) {
    for (std::size_t k = 0; k < files.size(); ++k) {
        const QString problem = WriteOne(files[k]);
        if (!problem.isEmpty()) {
            for (std::size_t written = 0; written < k; ++written) {
                QFile::remove(files[written].Path);
            }
            return problem;
        }
    }
    return {};
}

QByteArray PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
