// The whole public face of the cutweave library in one include.
#pragma once

#include "cutweave/alignment.h"
#include "cutweave/alignment_by_time.h"
#include "cutweave/frame_plan.h"
#include "cutweave/frame_properties.h"
#include "cutweave/frame_timing.h"
#include "cutweave/pictures.h"
#include "cutweave/report.h"
#include "cutweave/scene.h"
#include "cutweave/scene_list.h"
#include "cutweave/script_function.h"
#include "cutweave/timestamp_file.h"
