#!/usr/bin/perl
# Prints the keys of one tag of a .cdx as Perl's XBase::Index reads them
# (through its index_dump tool), one "key<TAB>record" line each, in the
# order stored in the file. Usage: cdx_keys.pl file.cdx TAG char|num|date
use strict;
use warnings;
use XBase::Index;    # fails loudly when the module is missing

my ($file, $tag, $type) = @ARGV;
die "usage: cdx_keys.pl file tag type\n" unless defined $type;
my $tool = '/usr/bin/index_dump';
die "$tool is missing\n" unless -x $tool;
open(my $in, '-|', $tool, "--type=$type", $file, $tag) or die "cannot run $tool: $!\n";
my $count = 0;
while (my $line = <$in>) {
    chomp $line;
    my ($key, $recno) = $line =~ /^(.*) (\d+)$/ or die "unexpected line: $line\n";
    print "$key\t$recno\n";
    ++$count;
}
close($in) or die "$tool failed\n";
