// Writes the report files the program ships into the folder given; run by the build.

#include "tools/shippedtemplates.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: quillstone-templates FOLDER\n", stderr);
        return 2;
    }
    try {
        WriteShippedTemplates(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quillstone-templates: %s\n", error.what());
        return 1;
    }
    return 0;
}
