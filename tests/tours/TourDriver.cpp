// tour_driver: what CTest runs for the tours (label "tour", tests/CMakeLists.txt).
//   tour_driver run <phone|pad> <en|zh> <tour.txt> <out dir>
//   tour_driver readme <README.md> <tours out dir>   the README's example scripts, in English
//   tour_driver report <tours out dir> <tours dir> <README.md> <exceptions.txt> <unreached.txt>
#include <algorithm>
#include <fstream>
#include <iostream>

#include "tests/support/TempHome.h"
#include "tests/tours/Tours.h"

namespace {

int usage() {
    std::cerr << "usage: tour_driver run <phone|pad> <en|zh> <tour.txt> <out dir>\n"
                 "       tour_driver readme <README.md> <tours out dir>\n"
                 "       tour_driver report <tours out dir> <tours dir> <README.md> <exceptions.txt> <unreached.txt>\n";
    return 2;
}

tours::TourRun baseRun() {
    tours::TourRun run;
    run.runner = RL_RUNNER_PATH;
    run.sampleLibrary = RL_SAMPLE_LIBRARY_DIR;
    run.stringsDir = rltest::sourceDir() / "resources/strings";
    run.exceptions = rltest::sourceDir() / "tours/exceptions.txt";
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 5 && args[0] == "run") {
        auto device = tours::deviceNamed(args[1]);
        auto language = tours::languageNamed(args[2]);
        if (!device || !language) return usage();
        auto run = baseRun();
        run.device = *device;
        run.language = *language;
        run.script = args[3];
        run.out = args[4];
        return tours::runTour(run);
    }
    if (args.size() == 3 && args[0] == "readme") {
        auto readme = tours::readText(args[1]);
        if (!readme) return usage();
        const auto examples = tours::examplesOf(*readme);
        if (examples.empty()) {
            std::cerr << "tours: " << args[1] << " has no example script (a block fenced as ```script)\n";
            return 1;
        }
        int worst = 0;
        // A README that lost an example leaves no pictures of it behind.
        std::error_code error;
        for (const char* device : {"phone", "pad"})
            for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(args[2]) / device, error))
                if (entry.path().filename().string().rfind("readme-", 0) == 0)
                    std::filesystem::remove_all(entry.path(), error);
        for (const auto& example : examples) {
            const std::filesystem::path out =
                std::filesystem::path(args[2]) / tours::deviceName(example.device) / example.name / "en";
            // The script beside its pictures, where the runner reads it.
            const auto script = std::filesystem::path(args[2]) / "readme-scripts" / (example.name + ".txt");
            std::filesystem::create_directories(script.parent_path(), error);
            std::ofstream(script) << example.script;
            auto run = baseRun();
            run.device = example.device;
            run.script = script;
            run.out = out;
            const int code = tours::runTour(run);
            if (code != 0) std::cerr << "tours: the README's example " << example.name << " failed\n";
            worst = std::max(worst, code);
        }
        return worst;
    }
    if (args.size() == 6 && args[0] == "report")
        return tours::report({args[1], args[2], RL_RUNNER_PATH, args[3], args[4], args[5]});
    return usage();
}
