// The tintora viewer program.
#include "viewer/unit1.h"

int main(int argc, char** argv) {
    return tintora::runViewer(argc, argv);
}
