// A settings file for the tests of its readers and of its install.
#pragma once

#include <string>

#include "core/setpar.h"

namespace zeltest {

// A settings file whose every record holds what a package may hold, its
// paths naming data_dir.
inline zelvomat::PackageSettings sample_settings(const std::string& data_dir) {
    zelvomat::PackageSettings s;
    s.data_dir = data_dir;
    s.ephemeris_path = data_dir + "coorbp";
    s.temp_dir = "";
    s.params.catalogue_epoch = 2460600.5;
    s.params.objects = 7200;
    s.params.numbered = 7000;
    s.params.special = 12;
    s.params.first_year = 1999;
    s.params.last_year = 2003;
    s.params.eph_first_jd = 2436912.5;
    s.params.eph_last_jd = 2473488.5;
    s.opp_counts = {10, 20, 30, 40, 50};
    s.element_values = {1, 2, 3, 4, 5};
    s.slope_count = 9;
    s.perturbers[0] = {1.5, 1.3, 1.4, 0.18, 0.08, 0.0037};
    s.perturbers[1] = {0.1, 0.2, 0.3, 0.4, 0.05, 0.004};
    s.perturbers[2] = {2.6, 2.6, 1.8, 0.12, 0.09, 0.0047};
    s.comet_edition = 1;
    s.empeph_list[0] = 4;
    s.empeph_list[45] = 99;
    return s;
}

}  // namespace zeltest
